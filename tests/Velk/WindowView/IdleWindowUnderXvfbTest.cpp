// A window nobody touches must leave the GUI thread asleep: on each screen a window can show while
// idle, the event loop's wake-ups are counted over a few quiet seconds. A timer ticking once a
// second or faster anywhere in the window fails the test.
#include "../Windows/WindowFixture.h"

#include <Velk/App/AppCommands.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Sessions/FrontSession.h>
#include <Velk/Sessions/VelkTerminalView.h>
#include <Velk/Triage/InboxZeroView.h>
#include <Velk/Triage/TriageView.h>
#include <Velk/WindowView/ContentView.h>
#include <Velk/WindowView/TerminalContainerView.h>

#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

constexpr auto quietSpan = 3s;
// A timer at 1 Hz wakes the loop three times a span; one wake-up is allowed for a stray event.
constexpr int allowedWakeUps = 1;

// The GUI thread's wake-ups over `span` of doing nothing, the one that ends the span left out.
int wakeUpsOver(std::chrono::milliseconds span)
{
    int count = 0;
    const QMetaObject::Connection counting =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&count] { ++count; });
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counting);
    return std::max(0, count - 1);
}

// Work that a screen started as it appeared may still be finishing on a busy machine: the screen
// passes once a whole span stays quiet, and a ticking timer never lets one.
int fewestWakeUps()
{
    int fewest = std::numeric_limits<int>::max();
    for (int attempt = 0; attempt < 5 && fewest > allowedWakeUps; ++attempt)
        fewest = std::min(fewest, wakeUpsOver(quietSpan));
    return fewest;
}

class IdleWindowUnderXvfb : public ::testing::Test, public test::WindowFixture {
protected:
    ~IdleWindowUnderXvfb() override
    {
        delete m_window.data();
        FrontSession::setActiveSession(nullptr);
        TerminalSession::setClock(nullptr);
    }

    VelkWindow& openWindow()
    {
        m_window = new VelkWindow(WindowID::make(), store, commands, [](const WindowID&) {});
        m_window->resize(1100, 720);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window));
        return *m_window;
    }

    AppCommands commands{WindowStore::shared(), {}};
    QPointer<VelkWindow> m_window;
};

TEST_F(IdleWindowUnderXvfb, NoScreenWakesTheEventLoopWhileNothingHappens)
{
    VelkWindow& window = openWindow();
    window.model().newTerminal();
    TerminalSession& session = *window.model().activeSession();
    ASSERT_TRUE(test::waitUntil([&] { return window.contentView().container(session.id())->isVisible(); }));
    ASSERT_TRUE(waitForShell(session));
    session.terminalView().setFocus();

    // The caret blinks for a while after the last key, then rests.
    ASSERT_TRUE(test::waitUntil([&] { return session.terminalView().hasFocus(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !session.terminalView().isCaretBlinking(); }));
    EXPECT_LE(fewestWakeUps(), allowedWakeUps) << "terminal";
    // The next key wakes the caret, which rests again a while later.
    QTest::keyClick(&session.terminalView(), Qt::Key_Space);
    EXPECT_TRUE(session.terminalView().isCaretBlinking());
    ASSERT_TRUE(test::waitUntil([&] { return !session.terminalView().isCaretBlinking(); }));

    const QString notes = QDir(home.path()).filePath(u"notes.md"_s);
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Notes\n\nSome *text* and `code`.\n\n```json\n{\"a\": 1}\n```\n");
    file.close();
    window.model().markdownController().open(QUrl::fromLocalFile(notes));
    ASSERT_TRUE(test::waitUntil([&] { return !window.model().markdownController().blocks().isEmpty(); }));
    EXPECT_LE(fewestWakeUps(), allowedWakeUps) << "Markdown pane";
    window.model().markdownController().close();

    window.model().setVerticalTabs(true);
    EXPECT_LE(fewestWakeUps(), allowedWakeUps) << "sidebar";

    // An hour on, every terminal has long been quiet and the orbs come to rest.
    TerminalSession::setClock([] { return QDateTime::currentDateTime().addSecs(3600); });
    window.model().setViewMode(ViewMode::triage());
    InboxZeroView& orbs = window.contentView().triageView().inboxZeroView();
    ASSERT_TRUE(test::waitUntil([&] { return orbs.isVisible(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !orbs.isAnimating(); }));
    EXPECT_LE(fewestWakeUps(), allowedWakeUps) << "triage at inbox zero";
}

} // namespace
} // namespace velk
