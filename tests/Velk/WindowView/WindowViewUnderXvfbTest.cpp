// The window's root view and its answer surface on a real display, with real shells on their
// pseudo-terminals, the real velk tool and run-folder watcher, in a temporary home.
#include "../Windows/WindowFixture.h"
#include "ScriptedLLMBackend.h"

#include <support/QuestionCardChips.h>
#include <Velk/AgentChannel/AgentIntegrationInstaller.h>
#include <Velk/AgentChannel/VelkAskFileWatcher.h>
#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/AnswerSurface/LightAttentionRow.h>
#include <Velk/AnswerSurface/QuestionCard.h>
#include <Velk/App/AppCommands.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/Detection/Keychain.h>
#include <Velk/Browser/WebPage.h>
#include <Velk/Documents/DiagramController.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Documents/MarkdownPanePresenter.h>
#include <Velk/Sessions/FrontSession.h>
#include <Velk/Sessions/VelkTerminalView.h>
#include <Velk/Shell/SelectableTab.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <Velk/Sidebar/LayoutSwitcher.h>
#include <Velk/Sidebar/SidebarView.h>
#include <Velk/TopBar/TopBarView.h>
#include <Velk/Tabs/TabStrip.h>
#include <Velk/WindowView/ContentView.h>
#include <Velk/WindowView/InlineQuestionOverlay.h>
#include <Velk/WindowView/MarkdownSplitPane.h>
#include <Velk/WindowView/MonitoringToggleButton.h>
#include <Velk/WindowView/RightPaneSlot.h>
#include <Velk/WindowView/SidebarResizer.h>
#include <Velk/WindowView/TerminalContainerView.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Notifications/NotificationsBellButton.h>
#include <Velk/Yarrow/Notifications/NotificationsStore.h>
#include <VelkYarrow/YarrowCLIAuth.h>

#include <support/FakeYarrowServer.h>
#include <support/RendererKill.h>

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Screenshots land next to the test binary, for a person to look at.
QString screenshotPath(const QString& name)
{
    // The prefix and extension are added here, so callers pass a bare name: card-dark becomes
    // window-view-card-dark.png. A later run overwrites the picture of the earlier one.
    return QCoreApplication::applicationDirPath() + u"/window-view-"_s + name + u".png"_s;
}

// Adds real windows, a scripted language model and a known palette to the shared fixture. Tests
// open windows through openWindow, get a ready shell from shownTerminal, and look up widgets
// through container and card rather than holding on to them.
class WindowViewUnderXvfb : public ::testing::Test, public test::WindowFixture {
protected:
    WindowViewUnderXvfb()
    {
        store.setMonitoringPolicyStore(&policyStore);
        // Each element is the whole summary so far, not a piece to append. The headline must
        // therefore end as the last element alone, not as the three run together.
        backend->summaryElements = {u"The"_s, u"The script asks"_s, u"The script asks whether to proceed."_s};
        // Holds one exact repeat, the third entry, beside variants that differ in case or in a
        // leading space. Five entries are expected to give four chips, because comparison is exact
        // and nothing is trimmed.
        backend->replies = {u"yes"_s, u"no"_s, u"yes"_s, u"Yes"_s, u" yes"_s};
        // The factory and the fixture share this backend, so a test can still read what the model
        // was asked after the windows have used it. It is in place before configure runs below.
        factory->backend = backend;
        preference.useOllama(u"llama3"_s);
        localLLM.configure();
        QApplication::setPalette(stockWidgetPalette(Appearance::dark));
    }
    ~WindowViewUnderXvfb() override
    {
        // A test may already have deleted a window, in which case its QPointer is null and the
        // delete does nothing. The rest must go here, while the stores of the base fixture, which
        // the windows were given by reference, still exist.
        for (const QPointer<VelkWindow>& window : m_windows)
            delete window.data();
        // The active session is static state that outlives the fixture. Clearing it keeps the next
        // test from starting with a terminal of this one as the one being looked at.
        FrontSession::setActiveSession(nullptr);
    }

    VelkWindow& openWindow(WindowID id = WindowID::make())
    {
        // Windows that a window asks for itself come back through the same function, so they are
        // also shown, recorded in m_windows and deleted at the end. MoveToNewWindow relies on this
        // to find its new window as the last in the list.
        auto* window = new VelkWindow(id, store, commands, [this](const WindowID& other) { openWindow(other); });
        window->resize(1100, 720);
        window->show();
        m_windows.append(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return *window;
    }
    // The shown terminal of a window, made when the window has none; ready for commands.
    TerminalSession& shownTerminal(VelkWindow& window)
    {
        // A session that is already active is reused. A test that wants a further terminal calls
        // newTerminal first and then this function, which finds the new one active and makes no
        // more.
        if (!window.model().activeSession())
            window.model().newTerminal();
        TerminalSession& session = *window.model().activeSession();
        EXPECT_TRUE(test::waitUntil([&] { return container(window, session).isVisible(); }));
        // A fixed short prompt makes the screen predictable whatever the user's shell setup is:
        // expectations such as an interrupt followed by a line starting with $ depend on it.
        type(session, u"PS1='$ '\r"_s);
        EXPECT_TRUE(waitForShell(session));
        return session;
    }
    static TerminalContainerView& container(VelkWindow& window, TerminalSession& session)
    {
        // The session must have a container in this window, since the result is dereferenced
        // without a check. After a move between windows, ask with the window that now holds the
        // session.
        return *window.contentView().container(session.id());
    }
    static QuestionCard* card(VelkWindow& window, TerminalSession& session)
    {
        // Null while no question is shown. A card goes away once it is answered or dismissed, so
        // tests ask again after each such step instead of keeping the pointer.
        return container(window, session).overlay().card();
    }
    static void typeInto(QWidget& widget, const QString& text)
    {
        QTest::keyClicks(&widget, text);
    }
    // The user is somewhere else: questions read from the screen of the terminal they look at are
    // not raised.
    static void lookAway() { FrontSession::setActiveSession(nullptr); }

    std::shared_ptr<test::ScriptedLLMBackend> backend = std::make_shared<test::ScriptedLLMBackend>();
    AppCommands commands{WindowStore::shared(), {}};
    // QPointer lets a test delete a window itself without leaving a dangling entry for the
    // destructor.
    QList<QPointer<VelkWindow>> m_windows;
};

// Two rounds in one terminal: the first answers through the reply field, the second through a
// chip. In both, the proof is what the waiting read command prints, so the reply has to travel all
// the way to the program.
TEST_F(WindowViewUnderXvfb, AShellPromptRaisesTheCardWhichTypesTheReplyAndGoes)
{
    VelkWindow& window = openWindow();
    TerminalSession& session = shownTerminal(window);
    lookAway();
    // The typed command builds its prompt with printf: only the printed prompt may read as a question,
    // never the echo of the command line before the program runs.
    type(session, u"read -p \"$(printf '%s? [Y/%s] ' Proceed n)\" a; echo \"got:$a\"\r"_s);
    ASSERT_TRUE(test::waitUntil([&] { return card(window, session) != nullptr; }, std::chrono::seconds(30)));
    // This reference is good until the reply is sent. The second round gets a new card and looks
    // it up afresh.
    QuestionCard& shown = *card(window, session);
    // The streamed summary ends on its last element; an exact repeat of a suggestion comes once.
    ASSERT_TRUE(test::waitUntil([&] { return test::chip(shown, u"no"_s) != nullptr; }));
    // Summary elements arrive over several turns of the event loop, so the headline passes through
    // the shorter texts first. Waiting for the final text avoids failing on one of those.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* headline = shown.findChild<QLabel*>();
        return headline && headline->text() == u"The script asks whether to proceed."_s;
    }));
    EXPECT_EQ(test::chipTexts(shown), (QStringList{u"yes"_s, u"no"_s, u"Yes"_s, u" yes"_s}));
    // A question read from the screen leaves the keyboard with the terminal.
    EXPECT_EQ(window.focusWidget(), &session.terminalView());

    // The palette changes while the card is up, and the events are processed before the grab so
    // that the widgets have restyled. Both pictures therefore show the same card in the two
    // appearances.
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        QApplication::setPalette(stockWidgetPalette(appearance));
        QCoreApplication::processEvents();
        const QString name = appearance == Appearance::dark ? u"card-dark"_s : u"card-light"_s;
        EXPECT_TRUE(window.grab().save(screenshotPath(name))) << name.toStdString();
    }

    // Keys go straight to the reply field, because the keyboard focus is still on the terminal.
    // Typing at the focus widget would answer the program without using the card at all.
    typeInto(shown.replyField(), u"yes"_s);
    QTest::keyClick(&shown.replyField(), Qt::Key_Return);
    ASSERT_TRUE(screenShows(session, u"got:yes"_s));
    ASSERT_TRUE(test::waitUntil([&] { return card(window, session) == nullptr; }));
    EXPECT_FALSE(session.needsAttention());
    // The keyboard goes back to the terminal with the card.
    EXPECT_EQ(window.focusWidget(), &session.terminalView());

    // A chip sends its reply as it reads.
    type(session, u"clear; read -p \"$(printf '%s? [y/%s] ' Continue N)\" b; echo \"chip:$b\"\r"_s);
    ASSERT_TRUE(test::waitUntil([&] { return card(window, session) != nullptr; }, std::chrono::seconds(30)));
    // The card can be up before its chips, since the suggestions come a turn of the event loop
    // later. Clicking at once could hand a null widget to mouseClick.
    ASSERT_TRUE(test::waitUntil([&] { return test::chip(*card(window, session), u"no"_s) != nullptr; }));
    QTest::mouseClick(test::chip(*card(window, session), u"no"_s), Qt::LeftButton);
    ASSERT_TRUE(screenShows(session, u"chip:no"_s));
    EXPECT_TRUE(test::waitUntil([&] { return card(window, session) == nullptr; }));
}

TEST_F(WindowViewUnderXvfb, AnAgentsQuestionIsAnsweredByChipOrDismissedByEscInItsOwnWindowOnly)
{
    // The tool is installed into the temporary home and then called by its full path, so the test
    // does not depend on the search path of the shell.
    const QString tool = AgentIntegrationInstaller::installCommandLineTool() + u"/velk"_s;
    VelkAskFileWatcher watcher(store, &policyStore, runDirectoryPath());
    // Started before any question is asked, so the first ask is seen by a running watcher.
    watcher.start();
    VelkWindow& first = openWindow();
    TerminalSession& asker = shownTerminal(first);
    // The exit status tells the two outcomes apart: 0 when an option was chosen, 1 when the
    // question was dismissed. The echoed command line holds the literal $? and not a digit, so a
    // match for exit:0 or exit:1 can come from the finished command alone.
    const QString ask = tool + u" ask --question='Deploy now?' --options=Yes,No; echo \"exit:$?\"\r"_s;

    type(asker, ask);
    ASSERT_TRUE(test::waitUntil([&] { return card(first, asker) != nullptr; }, std::chrono::seconds(60)));
    QuestionCard* shown = card(first, asker);
    EXPECT_EQ(shown->findChild<QLabel*>()->text(), u"Deploy now?"_s);
    EXPECT_EQ(test::chipTexts(*shown), (QStringList{u"Yes"_s, u"No"_s}));
    EXPECT_TRUE(backend->summaryTexts.isEmpty()) << "an agent's own question asks no model";
    QTest::mouseClick(test::chip(*shown, u"Yes"_s), Qt::LeftButton);
    ASSERT_TRUE(screenShows(asker, u"Yes\n$ echo"_s) || screenShows(asker, u"exit:0"_s));
    ASSERT_TRUE(screenShows(asker, u"exit:0"_s));
    EXPECT_TRUE(test::waitUntil([&] { return card(first, asker) == nullptr; }));

    // A second window with its own terminal, where Esc belongs to the program.
    VelkWindow& second = openWindow();
    TerminalSession& other = shownTerminal(second);
    // Raw mode passes each byte on without waiting for Return, and cat -v prints the escape byte
    // as ^[. Seeing ^[ on this screen shows that Esc went to the program here and was not taken as
    // an answer to the other window's card.
    type(other, u"stty raw -echo; cat -v\r"_s);
    type(asker, u"clear\r"_s + ask);
    ASSERT_TRUE(test::waitUntil([&] { return card(first, asker) != nullptr; }, std::chrono::seconds(60)));
    QTest::keyClick(&other.terminalView(), Qt::Key_Escape);
    ASSERT_TRUE(screenShows(other, u"^["_s));
    EXPECT_NE(card(first, asker), nullptr);
    EXPECT_TRUE(asker.needsAttention());

    // Esc in the card's window, wherever the keyboard is there, dismisses the question.
    QTest::keyClick(&card(first, asker)->replyField(), Qt::Key_Escape);
    ASSERT_TRUE(screenShows(asker, u"velk: the user dismissed the question"_s));
    ASSERT_TRUE(screenShows(asker, u"exit:1"_s));
    EXPECT_EQ(card(first, asker), nullptr);
}

TEST_F(WindowViewUnderXvfb, TheBellMutesTheTerminalAndRewritesItsModeFile)
{
    VelkWindow& window = openWindow();
    TerminalSession& session = shownTerminal(window);
    MonitoringToggleButton& bell = container(window, session).bell();
    // The path is taken before the first click, and the file is read straight after each click
    // without waiting. The mode therefore has to be written while the click is being handled.
    const QString modeFile = policyStore.modeFilePath(session.id());
    // The tooltip names what the next click will do, not the present state: it says Mute while
    // questions are handled and Resume once the mode is off.
    EXPECT_EQ(bell.toolTip(), u"Mute triage assistant for this terminal"_s);
    QTest::mouseClick(&bell, Qt::LeftButton);
    EXPECT_EQ(policyStore.policy(session.id()).mode, sync::MonitoringMode::off);
    EXPECT_TRUE(read(modeFile).contains("\"mode\":\"off\""));
    EXPECT_EQ(bell.toolTip(), u"Resume triage assistant for this terminal"_s);
    QTest::mouseClick(&bell, Qt::LeftButton);
    EXPECT_EQ(policyStore.policy(session.id()).mode, sync::MonitoringMode::handleQuestions);
    EXPECT_TRUE(read(modeFile).contains("\"mode\":\"handleQuestions\""));
    EXPECT_EQ(bell.toolTip(), u"Mute triage assistant for this terminal"_s);
}

// The bell sits beside the terminal's cells at every width, so nothing hides what a program draws
// in its last column.
TEST_F(WindowViewUnderXvfb, NothingCoversTheTerminalsCells)
{
    VelkWindow& window = openWindow();
    TerminalSession& session = shownTerminal(window);
    TerminalContainerView& terminal = container(window, session);
    VelkTerminalView& view = session.terminalView();
    // The sequence both shrinks and widens the window, so the layout is checked in each direction
    // and with different leftovers beside the last whole column.
    for (const int width : {1100, 1001, 1237, 877}) {
        SCOPED_TRACE(width);
        window.resize(width, 720);
        // The emulator may take up the new size later than the widget does. Columns are the view's
        // width divided by the cell width, rounded down: 1000 pixels at 8.4 per cell give 119.
        // Measuring before this holds would compare widgets with the old grid.
        ASSERT_TRUE(test::waitUntil([&] {
            return view.emulator().columns() == static_cast<int>(view.width() / view.painter().cellWidth());
        }));
        // The area is built in the container's coordinates, so that children from different
        // parents can be compared with it. A fractional total width is rounded up, so a pixel that
        // a cell covers in part counts as covered: 119 columns of 8.4 make 999.6, taken as 1000.
        const QRect cells(view.mapTo(&terminal, QPoint(0, 0)),
                          QSize(static_cast<int>(std::ceil(view.emulator().columns() * view.painter().cellWidth())),
                                view.emulator().rows() * view.painter().cellHeight()));
        ASSERT_TRUE(cells.isValid());
        for (QWidget* child : terminal.findChildren<QWidget*>()) {
            // The question card and its fade rise over the terminal only while it waits for an answer.
            if (!child->isVisible() || child == &view || child->isAncestorOf(&view) || view.isAncestorOf(child))
                continue;
            // Ancestors and descendants of the view were skipped above because they overlap the
            // cells by construction. What is left are separate visible widgets, mapped from their
            // own parents into the container before the comparison.
            const QRect area(child->mapTo(&terminal, QPoint(0, 0)), child->size());
            EXPECT_FALSE(area.intersects(cells)) << child->metaObject()->className();
        }
        const QRect bell(terminal.bell().mapTo(&terminal, QPoint(0, 0)), terminal.bell().size());
        // The overlap check above would also pass for a bell placed above or below the cells. This
        // one pins it to their right.
        EXPECT_GE(bell.left(), cells.right());
    }
}

TEST_F(WindowViewUnderXvfb, SidePanesFollowTheirWidthRules)
{
    // The container is tested without a window around it, so its size is exactly what the test
    // sets. The session is declared first and so outlives the view that shows it.
    auto session = makeSession(home.path());
    TerminalContainerView view(*session);
    view.resize(1000, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_FALSE(view.rightPane().isVisible());
    session->setDiagramSource(DiagramSource{DiagramSource::Inline{u"graph TD; a-->b"_s}});
    EXPECT_EQ(session->browserPaneWidth(), 400);
    // The pane's total is its stored content width plus 6 for margins: 400 becomes 406.
    EXPECT_EQ(view.rightPane().width(), 6 + 400) << "the pane's margins are within its width";
    // A container narrower than 566 leaves the pane its minimum.
    view.rightPane().setTotalWidth(500);
    // Of 500, the pane would get less than its minimum once the terminal has its share, so the
    // minimum of 240 wins, plus the 6 of margins. The limit applies to what is shown and does not
    // overwrite the user's choice.
    EXPECT_EQ(view.rightPane().width(), 6 + 240);
    EXPECT_EQ(session->browserPaneWidth(), 400) << "the stored width stays";

    // Written before the pane is made, so that 700 is the width it has to work from. The checks
    // below then see it limited by the room given through setTotalWidth.
    QSettings().setValue(MarkdownSplitPane::widthKey, 700);
    MarkdownSplitPane markdown;
    markdown.setTotalWidth(900);
    EXPECT_FALSE(markdown.isVisibleTo(nullptr));
    markdown.setOpen(true);
    // The stored 700 does not fit in 900: 900 less the 6 of margins and 574 for the pane leaves
    // 320 for the terminal. The same 320 explains the threshold above, as 320 + 6 + 240 is 566.
    EXPECT_EQ(markdown.shownPaneWidth(), 574);
    EXPECT_EQ(markdown.width(), 6 + 574);
    markdown.setTotalWidth(500);
    EXPECT_EQ(markdown.shownPaneWidth(), 240);
    EXPECT_EQ(MarkdownSplitPane::storedWidth(), 700);
}

TEST_F(WindowViewUnderXvfb, TheWidestSidePanesStayInsideTheWindowBesideATerminalAtItsMinimum)
{
    // Far wider than the window of 1100, so the pane must be cut down to the room there is. It is
    // set before the window opens.
    QSettings().setValue(MarkdownSplitPane::widthKey, 5000);
    VelkWindow& window = openWindow();
    TerminalSession& session = shownTerminal(window);
    const QString file = home.filePath(u"notes.md"_s);
    write(file, "# Notes\n");
    window.model().markdownController().open(QUrl::fromLocalFile(file));
    MarkdownSplitPane& markdown = window.contentView().markdownPane();
    ASSERT_TRUE(test::waitUntil([&] { return markdown.isVisible(); }));
    const QRect region = window.contentView().mainRegionGeometry();
    // QRect::right() is the last pixel inside the rectangle, so a pane flush with the edge of a
    // region 1100 wide ends at 1099. A larger value would mean that the pane sticks out, a smaller
    // one that it leaves a gap.
    EXPECT_TRUE(test::waitUntil([&] { return markdown.geometry().right() == region.width() - 1; }))
        << markdown.geometry().right() << " in a region " << region.width() << " wide";
    TerminalContainerView& terminal = container(window, session);
    EXPECT_GE(terminal.width(), TerminalContainerView::minimumTerminalWidth);
    QSettings().remove(MarkdownSplitPane::widthKey);

    // The terminal's own pane, as wide as it goes in the room the terminal has.
    session.setBrowserPaneWidth(5000);
    session.setDiagramSource(DiagramSource{DiagramSource::Inline{u"graph TD; a-->b"_s}});
    RightPaneSlot& pane = terminal.rightPane();
    ASSERT_TRUE(test::waitUntil([&] { return pane.isVisible(); }));
    EXPECT_TRUE(test::waitUntil([&] { return pane.geometry().right() == terminal.width() - 1; }))
        << pane.geometry().right() << " in a terminal " << terminal.width() << " wide";
}

// Whether the terminal's diagram pane shows a drawing that holds `text`.
bool drawsDiagram(TerminalSession& session, const QString& text)
{
    // The page may not exist yet, may have no drawing yet, or may still show an earlier one. Each
    // attempt therefore fetches the page and its text again until the text matches or the time is
    // up.
    return test::waitUntil(
        [&] {
            WebPage* page = session.diagramController().page();
            if (!page)
                return false;
            // Held by a shared pointer because the script's callback may arrive after the inner
            // wait has given up and this lambda has returned. The optional tells no answer yet
            // from an empty answer, which means that there is no drawing.
            auto drawn = std::make_shared<std::optional<QString>>();
            page->runJavaScript(u"(() => { const svg = document.querySelector('#diagram svg');"
                                " return svg ? svg.textContent : ''; })()"_s,
                                [drawn](const QVariant& value) { *drawn = value.toString(); });
            // Spins the event loop so that the asynchronous result becomes an ordinary value. If
            // none comes, the empty fallback contains none of the labels asked for and the outer
            // wait tries again.
            test::waitUntil([&] { return drawn->has_value(); });
            return drawn->value_or(QString()).contains(text);
        },
        std::chrono::seconds(30));
}

// An agent redraws its diagram while the user types in the terminal beside it: the drawing never
// takes the keyboard, also when it needs a new renderer because the last one ended.
TEST_F(WindowViewUnderXvfb, ADiagramDrawnAgainOnANewRendererLeavesTheKeyboardInTheTerminal)
{
    VelkWindow& window = openWindow();
    TerminalSession& session = shownTerminal(window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The terminal must hold the keyboard before the first drawing, or the checks below could not
    // tell keeping it from never having had it.
    ASSERT_TRUE(test::waitUntil([&] { return window.focusWidget() == &session.terminalView(); }));

    session.diagramController().show(u"graph TD\n  A[Alpha] --> B[Beta]\n"_s);
    ASSERT_TRUE(drawsDiagram(session, u"Alpha"_s));
    EXPECT_EQ(window.focusWidget(), &session.terminalView());
    // At least one renderer has to have been ended, otherwise the second drawing would reuse the
    // old one and the case under test would not occur.
    ASSERT_GT(test::killRenderers(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return session.diagramController().pageStopped(); }));
    // The labels differ from those of the first graph, so a leftover of the old drawing cannot
    // pass for the new one.
    session.diagramController().show(u"graph LR\n  C[Gamma] --> D[Delta]\n"_s);
    ASSERT_TRUE(drawsDiagram(session, u"Gamma"_s));
    EXPECT_EQ(window.focusWidget(), &session.terminalView());
    QTest::keyClicks(window.focusWidget(), u"echo typed-after-drawing\r"_s);
    // The leading line break separates the output from the typed command: in the echoed line the
    // words follow "echo ", while the output starts a line of its own.
    EXPECT_TRUE(screenShows(session, u"\ntyped-after-drawing"_s));
}

// A program in the window's terminal asks where its cursor is after writing format characters: it
// hears the column xterm and wcwidth count, so readline's and vim's cursors stay on their text.
TEST_F(WindowViewUnderXvfb, FormatCharactersMoveNoProgramsCursor)
{
    VelkWindow& window = openWindow();
    TerminalSession& session = shownTerminal(window);
    // Columns count from 1. The mark has no width: A is in 1, B in 2, and the cursor stands at 3.
    // The flag takes two columns however many characters make it up: A is in 1, the flag in 2 and
    // 3, B in 4, and the cursor stands at 5.
    const struct {
        const char* name;
        const char* printed; // as printf reads it, between A and B
        int column;          // of the cursor after B, from 1
    } cases[] = {
        {"left-to-right mark", "\\xe2\\x80\\x8e", 3},
        {"Scotland flag", "\\xf0\\x9f\\x8f\\xb4\\xf3\\xa0\\x81\\xa7\\xf3\\xa0\\x81\\xa2\\xf3\\xa0\\x81\\xb3"
                          "\\xf3\\xa0\\x81\\xa3\\xf3\\xa0\\x81\\xb4\\xf3\\xa0\\x81\\xbf", 5},
    };
    // The report has the form escape, [, row, ;, column, R. Reading up to R and splitting at [ and
    // ; puts the escape into the discarded variable and the numbers into the next two, so a report
    // ending in 1;3R sets column to 3 and prints at-3-.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The terminal answers the cursor position report as typed input, read up to its R.
        type(session, u"clear; printf 'A%1B\\033[6n'; IFS='[;' read -rs -d R _ row column; echo; echo \"at-$column-\"\r"_s
                          .arg(QString::fromLatin1(c.printed)));
        // The dash after the number keeps 3 from matching 30. The echoed command holds $column in
        // that place and so does not match either.
        EXPECT_TRUE(screenShows(session, u"\nat-%1-"_s.arg(c.column)))
            << session.terminalView().visibleLines().join(u'\n').toStdString();
    }
}

// The Markdown pane closed with Space on its close button hands the keyboard to the terminal the
// window shows, not to the first tab, where the next Return would switch tabs.
TEST_F(WindowViewUnderXvfb, ClosingTheMarkdownPaneByKeysGivesTheKeyboardBackToTheTerminal)
{
    VelkWindow& window = openWindow();
    // The new terminal becomes the active one, and shownTerminal below then picks it up. Going
    // back to the first tab would show up as another active session at the end.
    window.model().newTerminal();
    TerminalSession& shown = shownTerminal(window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QString file = home.filePath(u"notes.md"_s);
    write(file, "# Notes\n");
    window.model().markdownController().open(QUrl::fromLocalFile(file));
    MarkdownSplitPane& markdown = window.contentView().markdownPane();
    ASSERT_TRUE(test::waitUntil([&] { return markdown.isVisible(); }));
    QAbstractButton* close = nullptr;
    // The close button is recognised by its help text, since the pane may hold other buttons as
    // well.
    for (QAbstractButton* button : markdown.findChildren<QAbstractButton*>())
        if (button->toolTip() == MarkdownPanePresenter::closeHelp)
            close = button;
    ASSERT_NE(close, nullptr);

    // Focus is given as the Tab key would give it, and the wait makes sure that it has arrived.
    // Closing by mouse would not test where the keyboard goes when the focused button disappears.
    close->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return close->hasFocus(); }));
    QTest::keyClick(close, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return !markdown.isVisible(); }));
    EXPECT_TRUE(test::waitUntil([&] { return window.focusWidget() == &shown.terminalView(); }))
        << (window.focusWidget() ? window.focusWidget()->metaObject()->className() : "nothing");
    // The keys go to whatever widget has the focus, not to the terminal by name, so the output
    // proves where the user's typing would land.
    QTest::keyClicks(window.focusWidget(), u"echo typed-after-closing\r"_s);
    EXPECT_TRUE(screenShows(shown, u"\ntyped-after-closing"_s));
    EXPECT_EQ(window.model().activeSession(), &shown);
}

TEST_F(WindowViewUnderXvfb, TheSidebarResizerClampsWhatTheUserDrags)
{
    // Both settings are written before the window is made, as it starts from them. The layout
    // setting is removed again right after, so it does not carry over.
    QSettings().setValue(WindowSessionModel::verticalTabsKey, true);
    QSettings().setValue(SidebarResizer::widthKey, 300);
    VelkWindow& window = openWindow();
    QSettings().remove(WindowSessionModel::verticalTabsKey);
    auto* resizer = window.contentView().findChild<SidebarResizer*>();
    ASSERT_TRUE(resizer && resizer->isVisible());
    // The main region begins after the sidebar's width plus a fixed 12, a sum checked again after
    // the drag.
    EXPECT_EQ(window.contentView().mainRegionGeometry().left(), 300 + 12);
    // The pointer's screen position: the strip itself moves as the sidebar widens.
    const QPointF pressed = resizer->mapToGlobal(QPointF(4, 100));
    // Every offset is measured from the press, not from the previous event. The local position is
    // worked out anew each time, because the strip may have moved under the pointer since the last
    // one.
    const auto drag = [&](QEvent::Type type, int dx) {
        const QPointF global = pressed + QPointF(dx, 0);
        QMouseEvent event(type, resizer->mapFromGlobal(global), global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(resizer, &event);
    };
    drag(QEvent::MouseButtonPress, 0);
    drag(QEvent::MouseMove, 50);
    drag(QEvent::MouseMove, 30);
    // The second move replaces the first: 300 + 30 is 330, not 300 + 50 + 30. The width is stored
    // while the button is still down.
    EXPECT_EQ(SidebarResizer::storedWidth(), 330);
    drag(QEvent::MouseMove, -400);
    // 300 - 400 would be -100 and stops at the lower limit of 160. The later move to 300 + 400
    // would be 700 and stops at 420. Offsets stay relative to the press, so running past one limit
    // does not shift the rest of the drag.
    EXPECT_EQ(SidebarResizer::storedWidth(), 160);
    drag(QEvent::MouseMove, 400);
    EXPECT_EQ(SidebarResizer::storedWidth(), 420);
    drag(QEvent::MouseButtonRelease, 400);
    EXPECT_EQ(window.contentView().mainRegionGeometry().left(), 420 + 12);
    QSettings().remove(SidebarResizer::widthKey);
}

TEST_F(WindowViewUnderXvfb, AWindowWithoutTerminalsOffersOneAndALightRowOnlyAcknowledges)
{
    VelkWindow& window = openWindow();
    // Takes the first tab afresh on each round, because closing one changes the list. The loop
    // also copes with a window that starts with no tab.
    while (!window.model().tabs().isEmpty())
        window.model().closeTerminalTab(window.model().tabs().first().id);
    ASSERT_EQ(window.model().viewMode(), ViewMode::triage());
    QAbstractButton* newTerminal = nullptr;
    // Other glass buttons, or hidden ones with the same text, may exist in the window, so both the
    // text and the visibility are checked before clicking.
    for (auto* button : window.contentView().findChildren<GlassButton*>())
        if (button->text() == u"New Terminal"_s && button->isVisible())
            newTerminal = button;
    ASSERT_NE(newTerminal, nullptr);
    QTest::mouseClick(newTerminal, Qt::LeftButton);
    ASSERT_EQ(window.model().terminalSessions().size(), 1);
    EXPECT_EQ(window.model().viewMode(), ViewMode::terminal(window.model().terminalSessions().first()->id()));

    LightAttentionRow row(u"agent pinged: the build is done"_s);
    row.resize(400, 100);
    row.show();
    // The row stands alone here, without a window or session to act on, so the click can be seen
    // only through its signal, which must come exactly once.
    QSignalSpy dismissed(&row, &LightAttentionRow::dismissRequested);
    auto* dismiss = row.findChild<GlassButton*>();
    ASSERT_NE(dismiss, nullptr);
    EXPECT_EQ(dismiss->text(), u"Dismiss"_s);
    QTest::mouseClick(dismiss, Qt::LeftButton);
    EXPECT_EQ(dismissed.size(), 1);
}

TEST_F(WindowViewUnderXvfb, ArrivingOnAWaitingTabGivesTheKeyboardToTheTerminalSoCtrlCReachesTheProgram)
{
    VelkWindow& window = openWindow();
    TerminalSession& waiting = shownTerminal(window);
    // Puts another terminal in front, so that the question comes up in a tab the user is not
    // looking at and is still waiting when they arrive.
    window.model().newTerminal();
    ASSERT_NE(window.model().activeSession(), &waiting);
    // The read runs in a bash of its own, so Ctrl+C ends that process and the outer shell survives
    // to report its status. A read in the outer shell would leave no ended child to ask about.
    type(waiting, u"bash -c 'read -p \"$(printf \"%s? [y/%s] \" Continue N)\" a; echo got:$a'\r"_s);
    ASSERT_TRUE(test::waitUntil([&] { return waiting.needsAttention(); }, std::chrono::seconds(30)));

    window.model().select(TabEntry::terminal(waiting.id()));
    ASSERT_TRUE(test::waitUntil([&] { return card(window, waiting) != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return window.focusWidget() == &waiting.terminalView(); }));
    // Time for a reply field that would take the keyboard a moment after its card came to do so, the
    // inline card's or the hidden triage view's.
    QTest::qWait(200);
    // The focus was already right before the pause. This second look catches a late change, which
    // a wait for the right state would miss.
    EXPECT_EQ(window.focusWidget(), &waiting.terminalView());

    // Typed where the keyboard is, Ctrl+C interrupts the program, and the key answers the card.
    QTest::keyClick(window.focusWidget(), Qt::Key_C, Qt::ControlModifier);
    // The shell drops what is typed ahead of its prompt after an interrupt.
    ASSERT_TRUE(screenShows(waiting, u"^C\n$"_s));
    type(waiting, u"echo \"status-$?\"\r"_s);
    // 130 is 128 plus 2, the number of the interrupt signal, so the program was ended by Ctrl+C
    // and did not receive an answer from the card.
    ASSERT_TRUE(screenShows(waiting, u"status-130"_s));
    EXPECT_TRUE(test::waitUntil([&] { return card(window, waiting) == nullptr; }));
    EXPECT_FALSE(waiting.needsAttention());
}

TEST_F(WindowViewUnderXvfb, ClickingTheShownTabOrClosingItsMenuLeavesTheKeyboardInTheTerminal)
{
    VelkWindow& window = openWindow();
    window.model().newTerminal();
    TerminalSession& shown = shownTerminal(window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(test::waitUntil([&] { return window.focusWidget() == &shown.terminalView(); }));
    QWidget* tab = window.findChild<TabStrip*>()->button(shown.id());
    ASSERT_NE(tab, nullptr);

    // The click lands on the tab that is already selected, so no switch takes place that could
    // hand the keyboard back by itself.
    QTest::mouseClick(tab, Qt::LeftButton);
    EXPECT_EQ(window.focusWidget(), &shown.terminalView());

    // The menu goes with Esc as soon as it is up.
    QTimer closer;
    // A menu that runs its own event loop keeps sendEvent below from returning until it closes.
    // The timer therefore starts first and looks for the menu every 20 milliseconds from inside
    // that loop, stopping once it has found one.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            closer.stop();
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    closer.start(20);
    QTest::mousePress(tab, Qt::RightButton);
    // The context menu event is sent by hand between press and release, so the tab sees the whole
    // sequence of a right click.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10), tab->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(tab, &menuEvent);
    QTest::mouseRelease(tab, Qt::RightButton);
    EXPECT_TRUE(test::waitUntil([&] { return !QApplication::activePopupWidget(); }));
    EXPECT_TRUE(test::waitUntil([&] { return window.focusWidget() == &shown.terminalView(); }));
    QTest::keyClicks(window.focusWidget(), u"echo typed-after\r"_s);
    EXPECT_TRUE(screenShows(shown, u"\ntyped-after"_s));
}

TEST_F(WindowViewUnderXvfb, SwitchingTheLayoutByKeysKeepsTheKeyboardOnTheTabsOrTheSwitcher)
{
    QSettings().setValue(WindowSessionModel::verticalTabsKey, false);
    VelkWindow& window = openWindow();
    window.model().newTerminal();
    TerminalSession& shown = shownTerminal(window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ContentView& content = window.contentView();
    // The terminal has taken the keyboard, as it does a moment after it shows.
    ASSERT_TRUE(test::waitUntil([&] {
        // Having the focus is not enough: a handover still pending could pull the keyboard back
        // from the tab after the shortcut below has moved it.
        return window.focusWidget() == &shown.terminalView() && !content.container(shown.id())->handsKeyboardSoon();
    }));
    // These helpers ask the model on every call, so after a switch they mean the bar that has
    // taken over, not the one that was shown when they were made.
    const auto bar = [&]() -> QWidget& {
        return window.model().verticalTabs() ? static_cast<QWidget&>(content.sidebar())
                                             : static_cast<QWidget&>(content.topBar());
    };
    const auto switcher = [&]() -> LayoutSwitcher& {
        return window.model().verticalTabs() ? content.sidebar().layoutSwitcher() : content.topBar().layoutSwitcher();
    };
    const auto focusedTabID = [&] {
        // When the focus is on something other than a tab the result is a null id, which does not
        // match the shown session. The wait below then goes on instead of passing by accident.
        const auto* tab = dynamic_cast<const SelectableTab*>(window.focusWidget());
        return tab ? tab->tabID() : QUuid();
    };
    // Wherever the keyboard lands it is on screen in the bar now shown, never on a terminal's control
    // (its bell would mute the terminal at the next Space).
    const auto keyboardInShownBar = [&] {
        QWidget* focused = window.focusWidget();
        return focused && focused->isVisible() && bar().isAncestorOf(focused)
            && !content.container(shown.id())->isAncestorOf(focused);
    };

    QTest::keyClick(window.focusWidget(), Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(test::waitUntil([&] { return focusedTabID() == shown.id(); }));
    // The window starts with the top bar, so the same shortcut first leads to the sidebar and then
    // back. The second pass leaves the layout as the next part expects it.
    for (const bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "to the sidebar" : "to the top bar");
        QTest::keyClick(window.focusWidget(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(test::waitUntil([&] { return window.model().verticalTabs() == vertical; }));
        // Lets changes of focus that were queued by the switch take effect before the checks,
        // which look once and do not wait.
        QApplication::processEvents();
        EXPECT_TRUE(keyboardInShownBar());
        EXPECT_EQ(focusedTabID(), shown.id());
    }

    // On the switcher, an arrow or Space chooses the other layout: the keyboard stays on the
    // switcher of the bar that takes over, on the layout now chosen.
    struct Move {
        bool vertical;
        bool bySpace;
    };
    // The order matters: every move has to start in the opposite layout, or the wait would be
    // satisfied before the key did anything. From the top bar the four go to the sidebar and back
    // by arrow, then to the sidebar and back by Space.
    for (const Move move : {Move{true, false}, Move{false, false}, Move{true, true}, Move{false, true}}) {
        SCOPED_TRACE(std::string(move.vertical ? "to the sidebar" : "to the top bar") + (move.bySpace ? " by Space" : " by an arrow"));
        LayoutSwitcher& from = switcher();
        // An arrow starts on the layout in use and moves off it, while Space presses the button of
        // the layout wanted. Going to the sidebar thus means Right on the horizontal button or
        // Space on the vertical one.
        QAbstractButton& chosen = move.vertical ? from.horizontalButton() : from.verticalButton();
        QAbstractButton& other = move.vertical ? from.verticalButton() : from.horizontalButton();
        QAbstractButton& pressed = move.bySpace ? other : chosen;
        pressed.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pressed.hasFocus());
        QTest::keyClick(&pressed, move.bySpace ? Qt::Key_Space : (move.vertical ? Qt::Key_Right : Qt::Key_Left));
        ASSERT_TRUE(test::waitUntil([&] { return window.model().verticalTabs() == move.vertical; }));
        QApplication::processEvents();
        EXPECT_TRUE(keyboardInShownBar());
        // Asked for again after the switch, because each bar has its own switcher and the earlier
        // reference belongs to the bar that was left.
        LayoutSwitcher& now = switcher();
        EXPECT_EQ(window.focusWidget(), move.vertical ? &now.verticalButton() : &now.horizontalButton());
    }
    // Had one of the Space presses reached the terminal's bell, the mode would now be off.
    EXPECT_EQ(policyStore.policy(shown.id()).mode, sync::MonitoringMode::handleQuestions);
}

TEST_F(WindowViewUnderXvfb, ATerminalOutOfSightIsNotTheOneTheUserLooksAt)
{
    struct Case {
        const char* name;
        // Each way of leaving is a function on the window, so all cases share the steps before and
        // after it.
        std::function<void(VelkWindow&)> leave;
    };
    const Case cases[] = {
        {"the triage view", [](VelkWindow& window) { window.model().setViewMode(ViewMode::triage()); }},
        {"the welcome tab", [](VelkWindow& window) { window.model().openWelcomeTab(); }},
        {"a minimised window", [](VelkWindow& window) { window.showMinimized(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VelkWindow& window = openWindow();
        TerminalSession& session = shownTerminal(window);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_EQ(FrontSession::activeSession(), &session);

        c.leave(window);
        // Checked without waiting: the terminal has to stop being the front one as part of
        // leaving, before anything is asked in it.
        EXPECT_EQ(FrontSession::activeSession(), nullptr);
        type(session, u"read -p \"$(printf '%s? [y/%s] ' Go N)\" a\r"_s);
        // Raising the question is the visible effect: had the session still counted as looked at,
        // the prompt on its screen would have been passed over.
        EXPECT_TRUE(test::waitUntil([&] { return session.needsAttention(); }, std::chrono::seconds(30)));
        // Removes the window before the next case opens its own, so that an earlier window cannot
        // affect which session is in front. The recorded QPointer turns null and the destructor
        // skips it.
        delete &window;
    }
}

TEST_F(WindowViewUnderXvfb, MoveToNewWindowKeepsTheSameShellProcess)
{
    VelkWindow& first = openWindow();
    TerminalSession& session = shownTerminal(first);
    // Taken before the move as the reference for both later checks, one through the session and
    // one through the shell itself.
    const qint32 pid = childPid(session);
    const int windowsBefore = int(m_windows.size());
    first.contentView().moveToNewWindow(session.id());
    // The new window is opened during the call, through the callback given to the first one, so
    // the count has already risen by one here.
    ASSERT_EQ(int(m_windows.size()), windowsBefore + 1);
    VelkWindow& second = *m_windows.last();
    EXPECT_FALSE(first.model().holds(session.id()));
    ASSERT_FALSE(second.model().tabs().isEmpty());
    EXPECT_EQ(second.model().tabs().first().id, session.id());
    EXPECT_EQ(second.model().viewMode(), ViewMode::terminal(session.id()));
    EXPECT_EQ(childPid(session), pid);
    ASSERT_TRUE(test::waitUntil([&] { return container(second, session).isVisible(); }));
    // The shell replaces $$ with its own process id. The right number on the screen shows that the
    // old shell still runs and that the new window's terminal is connected to it.
    type(session, u"echo still-$$\r"_s);
    EXPECT_TRUE(screenShows(session, u"still-%1"_s.arg(pid)));
}

TEST_F(WindowViewUnderXvfb, ATerminalShownInTwoWindowsFollowsTheWindowInUse)
{
    VelkWindow& first = openWindow();
    TerminalSession& session = shownTerminal(first);
    VelkWindow& second = openWindow();
    // The tab is added to the second window without being taken from the first, so both list the
    // same session. Its terminal view is a single widget and can be inside one window at a time.
    second.model().insertTab(session.id(), 0);
    second.model().select(second.model().tabs().first());
    ASSERT_TRUE(test::waitUntil([&] { return session.terminalView().window() == &second; }));
    first.contentView().reclaimShownTerminal();
    // Checked at once, since the view has to be back in the first window when the call returns.
    EXPECT_EQ(session.terminalView().window(), &first);
    EXPECT_TRUE(session.terminalView().isVisible());
}

} // namespace
} // namespace velk

namespace velk {
namespace {

// Yarrow on, with a command-line login that points at a fake service holding one unread notification.
class WindowYarrowBell : public WindowViewUnderXvfb {
protected:
    // The window fixture is built first, then the members below, and then this body runs. The fake
    // server can therefore give its address here, while no window is open yet to read the login.
    WindowYarrowBell()
    {
        QDir().mkpath(QFileInfo(yarrow::YarrowCLIAuth::filePath()).absolutePath());
        QFile login(yarrow::YarrowCLIAuth::filePath());
        EXPECT_TRUE(login.open(QIODevice::WriteOnly));
        login.write(R"({"token":"tok-window","api_base":")" + server.baseUrl().toString().toUtf8() + R"("})");
        // Closing writes out what is still buffered, so a reader finds the complete login.
        login.close();
        server.route("GET", "/api/cli/notifications",
                     yarrow::test::FakeYarrowServer::Reply::json(
                         200, R"({"notifications":[{"id":"7C9E6679-7425-40DE-944B-E07FC1F90001",
                         "user_id":"11111111-2222-4333-8444-555555555555","entity_type":"change","entity_id":"PR-1",
                         "entity_label":"PR 1","trigger_type":"pr_merged","title":"Merged","body":"",
                         "created_at":"2026-03-04T11:00:00Z"}],"unread_count":1})"));
        // The selected app is picked from the cached list set on the line before, so the two calls
        // depend on this order.
        yarrow.setCachedApps({{QUuid::createUuid(), u"velk"_s, u"Velk"_s}});
        yarrow.setSelectedAppId(yarrow.cachedApps().first().id);
        // Both shared objects are set before a test opens a window, so its bell finds them from
        // the start.
        YarrowPreference::setShared(&yarrow);
        NotificationsStore::setShared(&notifications);
    }
    // This runs before the members below are destroyed, while the base destructor runs after them.
    // Leaving the windows to the base would let them outlive the preference and the store. Its own
    // loop then finds null pointers.
    ~WindowYarrowBell() override
    {
        // The bells go with their windows, before the store they show.
        for (const QPointer<VelkWindow>& window : m_windows)
            delete window.data();
        NotificationsStore::setShared(nullptr);
        YarrowPreference::setShared(nullptr);
    }

    static NotificationsBellButton* bell(VelkWindow& window)
    {
        // Null when the window has no such button, which the test rules out before it uses the
        // result.
        return window.contentView().findChild<NotificationsBellButton*>();
    }

    // The order of declaration is needed: the preference is given the keychain, and the store is
    // given the preference. Destruction runs the other way round, so each goes before what it
    // refers to.
    yarrow::test::FakeYarrowServer server;
    Keychain yarrowKeychain;
    YarrowPreference yarrow{yarrowKeychain, YarrowDeployment{}};
    NotificationsStore notifications{yarrow};
};

TEST_F(WindowYarrowBell, TheTopBandShowsTheNotificationsBellWhileYarrowIsOn)
{
    VelkWindow& window = openWindow();
    ASSERT_NE(bell(window), nullptr);
    EXPECT_TRUE(bell(window)->isVisible());
    // The count comes from the fake service through a request, so it is waited for, and the
    // tooltip is read afterwards.
    ASSERT_TRUE(test::waitUntil([&] { return notifications.unreadCount() == 1; }));
    EXPECT_EQ(bell(window)->toolTip(), u"1 unread"_s);
    QCoreApplication::processEvents();
    ContentView& content = window.contentView();
    // Only the strip at the top, as wide as the content, is captured, after the pending events
    // have been handled so that the bell is drawn with its count.
    ASSERT_TRUE(content.grab(QRect(0, 0, content.width(), ContentView::topBand)).save(screenshotPath(u"yarrow-bell"_s)));

    yarrow.setEnabled(false);
    // Turning the preference off hides the button but does not delete it: the lookup still has to
    // find it here. Both changes are checked straight after the call, without waiting.
    EXPECT_FALSE(bell(window)->isVisible());
    yarrow.setEnabled(true);
    EXPECT_TRUE(bell(window)->isVisible());
}

} // namespace
} // namespace velk
