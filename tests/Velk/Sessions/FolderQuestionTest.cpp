#include <Velk/Sessions/FolderQuestion.h>

#include <support/WaitUntil.h>

#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace Qt::StringLiterals;
using velk::FolderQuestion;

// The question stands for a stat on a mount whose server stopped: it waits until the test lets it go.
TEST(FolderQuestion, AFolderThatDoesNotAnswerIsGivenUpOnUntilItAnswers)
{
    std::promise<void> serverBack;
    const std::shared_future<void> back = serverBack.get_future().share();
    const QString folder = u"/mnt/stopped-server"_s;

    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(FolderQuestion::ask<int>(folder, [back] { back.wait(); return 1; }), std::nullopt);
    EXPECT_GE(waited.elapsed(), FolderQuestion::answerWithin.count());

    // Beneath it nothing is asked again, so no further thread waits; beside it all answers.
    std::atomic<int> askedBeneath = 0;
    waited.restart();
    for (const QString& beneath : QStringList{folder, folder + u"/repo"_s, folder + u"/repo/.git"_s}) {
        EXPECT_TRUE(FolderQuestion::isStalled(beneath)) << beneath.toStdString();
        EXPECT_EQ(FolderQuestion::ask<int>(beneath, [&askedBeneath] { return ++askedBeneath; }), std::nullopt);
    }
    EXPECT_LT(waited.elapsed(), FolderQuestion::answerWithin.count());
    EXPECT_EQ(askedBeneath, 0);
    for (const QString& beside : {u"/mnt/stopped-server2"_s, u"/mnt"_s, u"/mnt/other"_s}) {
        EXPECT_FALSE(FolderQuestion::isStalled(beside)) << beside.toStdString();
        EXPECT_EQ(FolderQuestion::ask<QString>(beside, [beside] { return beside; }), beside);
    }

    // Once the server is back, the question that waited ends and the folder is asked again.
    serverBack.set_value();
    ASSERT_TRUE(velk::test::waitUntil([&] { return !FolderQuestion::isStalled(folder + u"/repo"_s); }));
    EXPECT_EQ(FolderQuestion::ask<int>(folder + u"/repo"_s, [&askedBeneath] { return ++askedBeneath; }), 1);
}
