#include <Velk/Sessions/FolderQuestion.h>

#include <support/WaitUntil.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QScopeGuard>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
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

// Asked later, nothing waits: the asker hears that the folder does not answer once its time is up,
// every later question about it hears so at once, and the answer still comes when the server is back.
TEST(FolderQuestion, AQuestionAskedLaterNeverWaitsAndStillAnswersOnceTheFolderDoes)
{
    std::promise<void> serverBack;
    const std::shared_future<void> back = serverBack.get_future().share();
    const QString folder = u"/mnt/stopped-later"_s;
    QObject asker;
    std::optional<int> answer;
    int late = 0;

    QElapsedTimer waited;
    waited.start();
    FolderQuestion::askLater<int>(
        folder, &asker, [back] { back.wait(); return 7; }, [&](int value) { answer = value; }, [&] { ++late; });
    EXPECT_LT(waited.elapsed(), FolderQuestion::answerWithin.count());
    ASSERT_TRUE(velk::test::waitUntil([&] { return late == 1; }));
    EXPECT_GE(waited.elapsed(), FolderQuestion::answerWithin.count());
    EXPECT_TRUE(FolderQuestion::isStalled(folder + u"/README.md"_s));

    // Beneath it, a question that gives up is never asked; one asked anyway waits with the first.
    std::atomic<int> asked = 0;
    int lateBeneath = 0;
    std::optional<int> answerBeneath;
    FolderQuestion::askLater<int>(
        folder + u"/repo"_s, &asker, [&asked] { return ++asked; }, [](int) { ADD_FAILURE() << "asked while stalled"; },
        [&] { ++lateBeneath; });
    FolderQuestion::askLater<int>(
        folder + u"/docs"_s, &asker, [back] { back.wait(); return 8; }, [&](int value) { answerBeneath = value; },
        [&] { ++lateBeneath; }, FolderQuestion::WhenStalled::askAnyway);
    ASSERT_TRUE(velk::test::waitUntil([&] { return lateBeneath == 2; }));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(answer);

    // A folder beside it answers in time, and is never said to be late.
    std::optional<QString> besideAnswer;
    int besideLate = 0;
    FolderQuestion::askLater<QString>(
        u"/mnt/stopped-later2"_s, &asker, [] { return u"here"_s; }, [&](const QString& value) { besideAnswer = value; },
        [&] { ++besideLate; });
    ASSERT_TRUE(velk::test::waitUntil([&] { return besideAnswer.has_value(); }));
    EXPECT_EQ(besideAnswer, u"here"_s);

    serverBack.set_value();
    ASSERT_TRUE(velk::test::waitUntil([&] { return answer && answerBeneath; }));
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(answerBeneath, 8);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(besideLate, 0);
    EXPECT_TRUE(velk::test::waitUntil([&] { return !FolderQuestion::isStalled(folder); }));
}

// An asker that is gone hears nothing, neither the answer nor that it was late.
TEST(FolderQuestion, AnAskerThatIsGoneHearsNothing)
{
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    bool heard = false;
    auto asker = std::make_unique<QObject>();
    FolderQuestion::askLater<int>(
        u"/mnt/gone-asker"_s, asker.get(), [released] { released.wait(); return 1; }, [&](int) { heard = true; },
        [&] { heard = true; });
    asker.reset();
    release.set_value();
    FolderQuestion::waitForRunningQuestions();
    // Past the time a late word would come: another question there, asked and given up on, is heard.
    QObject other;
    bool otherLate = false;
    std::promise<void> otherRelease;
    const std::shared_future<void> otherReleased = otherRelease.get_future().share();
    FolderQuestion::askLater<int>(
        u"/mnt/gone-asker"_s, &other, [otherReleased] { otherReleased.wait(); return 2; }, [](int) {},
        [&] { otherLate = true; });
    EXPECT_TRUE(velk::test::waitUntil([&] { return otherLate; }));
    otherRelease.set_value();
    FolderQuestion::waitForRunningQuestions();
    QCoreApplication::processEvents();
    EXPECT_FALSE(heard);
}

// With every question thread taken (folders that do not answer, or many files asked at once on a busy
// machine), a question asked later waits its turn: it is answered once a thread is free, and its
// folder, which nobody asked yet, is never counted as one that does not answer.
TEST(FolderQuestion, AQuestionAskedLaterWhileEveryThreadIsTakenIsAnsweredInItsTurn)
{
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    QObject asker;
    std::atomic<int> holding = 0;
    int answered = 0;
    // More than there are threads: some of these wait their turn too.
    constexpr int held = 40;
    for (int i = 0; i < held; ++i)
        FolderQuestion::askLater<int>(
            u"/mnt/busy-%1"_s.arg(i), &asker, [&holding, released] { ++holding; released.wait(); return 1; },
            [&](int) { ++answered; }, [] {}, FolderQuestion::WhenStalled::askAnyway);
    ASSERT_TRUE(velk::test::waitUntil([&] { return holding > 0 && FolderQuestion::isStalled(u"/mnt/busy-0"_s); }));
    const QString healthy = u"/home/user/notes"_s;
    std::optional<QString> answer;
    int late = 0;
    FolderQuestion::askLater<QString>(
        healthy, &asker, [] { return u"read"_s; }, [&](const QString& value) { answer = value; }, [&] { ++late; });
    ASSERT_TRUE(velk::test::waitUntil([&] { return late == 1; }));
    EXPECT_FALSE(FolderQuestion::isStalled(healthy)) << "a question that never ran says nothing of its folder";
    release.set_value();
    ASSERT_TRUE(velk::test::waitUntil([&] { return answer.has_value() && answered == held; }));
    EXPECT_EQ(answer, u"read"_s);
}

// Folders asked together are asked at once, each on its own thread: eight that do not answer are all
// being asked at the same time, and those that answer beside them give their answers.
TEST(FolderQuestion, FoldersAskedTogetherAreAskedAtOnce)
{
    std::promise<void> serverBack;
    const std::shared_future<void> back = serverBack.get_future().share();
    const auto release = qScopeGuard([&] { serverBack.set_value(); });
    // Shared with the questions, which end after the test once the server is back.
    auto waiting = std::make_shared<std::atomic<int>>(0);
    auto allAsked = std::make_shared<std::promise<void>>();
    QStringList folders;
    for (int i = 0; i < 8; ++i)
        folders << u"/mnt/stopped-together/tab-%1"_s.arg(i) << u"/answering-together/tab-%1"_s.arg(i);

    const QList<std::optional<QString>> answers =
        FolderQuestion::askAll<QString>(folders, [waiting, allAsked, back](const QString& folder) {
            if (folder.startsWith(u"/mnt/stopped-together"_s)) {
                if (++*waiting == 8)
                    allAsked->set_value();
                back.wait();
            }
            return folder;
        });

    EXPECT_EQ(allAsked->get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
    ASSERT_EQ(answers.size(), folders.size());
    for (qsizetype i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(folders[i].toStdString());
        if (i % 2 == 0) {
            EXPECT_EQ(answers[i], std::nullopt);
            EXPECT_TRUE(FolderQuestion::isStalled(folders[i]));
        }
    }
    // An answering folder is answered unless the machine gave its thread no time at all.
    EXPECT_TRUE(std::any_of(answers.begin(), answers.end(), [](const auto& answer) { return answer.has_value(); }));
}
