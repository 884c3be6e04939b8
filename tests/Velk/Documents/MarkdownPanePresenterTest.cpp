/*
 * Drives a real MarkdownController on files in a temporary folder and checks what
 * MarkdownPanePresenter makes of it: title, message, copy button and the tick after a copy. Reads
 * started by the controller hand over their results through the event loop, so a test waits for
 * the state it expects. Where nothing should happen, it first lets the running reads finish and
 * processes events, or the check would pass too early.
 */
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Documents/MarkdownPanePresenter.h>
#include <Velk/Sessions/FolderQuestion.h>

#include <support/WaitUntil.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

class MarkdownPanePresenterTest : public ::testing::Test {
protected:
    QUrl write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(dir.filePath(name));
    }

    // The presenter is built from the controller, so the controller stays declared above it:
    // members are constructed in this order and destroyed in reverse.
    QTemporaryDir dir;
    MarkdownController controller;
    MarkdownPanePresenter presenter{controller};
};

TEST_F(MarkdownPanePresenterTest, AMissingFileShowsWhereItIsAwaitedAndNothingToCopy)
{
    EXPECT_EQ(presenter.title(), QString());
    const QUrl missing = QUrl::fromLocalFile(dir.filePath(u"later.md"_s));
    controller.open(missing);
    EXPECT_EQ(presenter.title(), dir.filePath(u"later.md"_s));
    ASSERT_TRUE(test::waitUntil([&] { return !presenter.message().isEmpty(); }));
    EXPECT_FALSE(presenter.showsCopyButton());
    EXPECT_EQ(presenter.message(), u"Waiting for content at "_s + dir.filePath(u"later.md"_s));
}

TEST_F(MarkdownPanePresenterTest, AnUnreadableFileShowsTheErrorAndItsCopyDoesNothing)
{
    // Neither 0xff nor 0xfe can occur in UTF-8, so this content can't be decoded.
    const QUrl bad = write(u"bad.md"_s, "\xff\xfe");
    controller.open(bad, u"Spec: sync"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !presenter.message().isEmpty(); }));
    EXPECT_EQ(presenter.title(), u"Spec: sync"_s);
    EXPECT_EQ(presenter.message(), u"Couldn't read file: The file isn't valid UTF-8 text."_s);
    EXPECT_TRUE(presenter.showsCopyButton());
    presenter.copy();
    FolderQuestion::waitForRunningQuestions();
    QCoreApplication::processEvents();
    EXPECT_FALSE(presenter.justCopied());
}

TEST_F(MarkdownPanePresenterTest, ACopyTicksForAWhileAndAnEmptyFileNever)
{
    controller.open(write(u"empty.md"_s, ""));
    presenter.copy();
    FolderQuestion::waitForRunningQuestions();
    QCoreApplication::processEvents();
    EXPECT_FALSE(presenter.justCopied());

    controller.open(write(u"plan.md"_s, "# Plan\n"));
    EXPECT_EQ(presenter.message(), QString());
    presenter.copy();
    EXPECT_TRUE(test::waitUntil([&] { return presenter.justCopied(); }));
    // The tick must be seen on before this wait, which would otherwise succeed at once.
    EXPECT_TRUE(test::waitUntil([&] { return !presenter.justCopied(); }));
}

} // namespace
} // namespace velk
