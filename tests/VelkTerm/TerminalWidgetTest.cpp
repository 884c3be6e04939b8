#include <VelkTerm/EmojiSequence.h>
#include <VelkTerm/GlyphCache.h>
#include <VelkTerm/TerminalWidget.h>

#include <support/ShellOnPty.h>
#include <support/WaitUntil.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <unistd.h>

using namespace Qt::StringLiterals;
using velk::term::TerminalWidget;
using velk::test::waitUntil;

namespace {

// A shown terminal widget running an interactive bash without start-up files.
class ShownTerminal {
public:
    explicit ShownTerminal(bool startShell = true)
    {
        widget.resize(640, 400);
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
        if (!startShell)
            return;
        start(u"/bin/bash"_s, velk::test::ShellOnPty::interactiveArguments(u"bash"_s));
        EXPECT_TRUE(waitUntil([&] { return rows().join(u'\n').contains(u'$'); }));
    }

    void start(const QString& program, const QStringList& arguments)
    {
        QStringList environment = QProcessEnvironment::systemEnvironment().toStringList();
        environment << u"PS1=$ "_s << u"TERM=xterm-256color"_s << u"LESS="_s << u"PYTHONSTARTUP="_s;
        EXPECT_TRUE(widget.terminal().start(program, arguments, environment, QDir::tempPath()));
    }

    // Waits until the program in the terminal no longer reads the keyboard through bash.
    bool waitForForegroundProgram()
    {
        velk::term::Pty& pty = widget.terminal().pty();
        return waitUntil([&] { return tcgetpgrp(pty.masterDescriptor()) != pty.processId(); });
    }

    QStringList rows() const { return widget.emulator().visibleRows(); }
    bool waitForRow(const QString& text)
    {
        return waitUntil([&] {
            const QStringList current = rows();
            return std::any_of(current.begin(), current.end(), [&](const QString& row) { return row.trimmed() == text; });
        });
    }
    QPoint cellCenter(int row, int column) const
    {
        const auto& painter = widget.painter();
        return QPoint(static_cast<int>((column + 0.5) * painter.cellWidth()),
                      static_cast<int>((row + 0.5) * painter.cellHeight()));
    }

    TerminalWidget widget;
};

} // namespace

TEST(TerminalWidget, KeysReachTheShell)
{
    ShownTerminal terminal;
    QTest::keyClicks(&terminal.widget, u"echo typed-$((6*7))"_s);
    QTest::keyClick(&terminal.widget, Qt::Key_Return);
    EXPECT_TRUE(terminal.waitForRow(u"typed-42"_s)) << terminal.rows().join(u'\n').toStdString();

    // Ctrl+letter and Tab are the program's: cat -vT shows what arrived.
    QTest::keyClicks(&terminal.widget, u"cat -vT"_s);
    QTest::keyClick(&terminal.widget, Qt::Key_Return);
    // Keys typed while bash still owns the terminal would go through its raw mode instead.
    ASSERT_TRUE(terminal.waitForForegroundProgram());
    QTest::keyClick(&terminal.widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&terminal.widget, Qt::Key_Tab);
    QTest::keyClick(&terminal.widget, Qt::Key_Return);
    EXPECT_TRUE(terminal.waitForRow(u"^A^I"_s)) << terminal.rows().join(u'\n').toStdString();
    QTest::keyClick(&terminal.widget, Qt::Key_D, Qt::ControlModifier);
}

namespace {

// Shows, one line per read, the bytes a key press delivered: "<n>:<hex>". A "!" switches the
// terminal to application cursor and keypad modes the way a full-screen program does.
constexpr auto byteEcho = R"(
import os, tty
tty.setraw(0)
os.write(1, b"ready\r\n")
n = 0
while True:
    data = os.read(0, 64)
    if data == b"!":
        os.write(1, b"\x1b[?1h\x1b=applied\r\n")
        continue
    n += 1
    os.write(1, b"%d:%s\r\n" % (n, data.hex().encode()))
)";

struct KeyPress {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* normal;      // the bytes in hex with the keyboard in its normal modes
    const char* application; // and in application cursor and keypad modes
};

const KeyPress keyPresses[] = {
    {"Enter", Qt::Key_Return, {}, "0d", "0d"},
    {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, "0d", "0d"},
    {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, "0d", "0d"},
    {"Ctrl+M", Qt::Key_M, Qt::ControlModifier, "0d", "0d"},
    {"Ctrl+J", Qt::Key_J, Qt::ControlModifier, "0a", "0a"},
    {"Ctrl+I", Qt::Key_I, Qt::ControlModifier, "09", "09"},
    {"Ctrl+[", Qt::Key_BracketLeft, Qt::ControlModifier, "1b", "1b"},
    {"Ctrl+/", Qt::Key_Slash, Qt::ControlModifier, "1f", "1f"},
    {"Ctrl+2", Qt::Key_2, Qt::ControlModifier, "00", "00"},
    {"Ctrl+8", Qt::Key_8, Qt::ControlModifier, "7f", "7f"},
    {"Ctrl+space", Qt::Key_Space, Qt::ControlModifier, "00", "00"},
    {"Backspace", Qt::Key_Backspace, {}, "7f", "7f"},
    {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, "08", "08"},
    {"Alt+x", Qt::Key_X, Qt::AltModifier, "1b78", "1b78"},
    {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "1b5b5a", "1b5b5a"},
    {"Up", Qt::Key_Up, {}, "1b5b41", "1b4f41"},
    {"Ctrl+Up", Qt::Key_Up, Qt::ControlModifier, "1b5b313b3541", "1b5b313b3541"},
    {"Home", Qt::Key_Home, {}, "1b5b48", "1b4f48"},
    {"Delete", Qt::Key_Delete, {}, "1b5b337e", "1b5b337e"},
    {"F1", Qt::Key_F1, {}, "1b4f50", "1b4f50"},
    {"Shift+F5", Qt::Key_F5, Qt::ShiftModifier, "1b5b31353b327e", "1b5b31353b327e"},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "0d", "1b4f4d"},
    {"keypad 5", Qt::Key_5, Qt::KeypadModifier, "35", "1b4f75"},
};

} // namespace

TEST(TerminalWidget, KeyPressesReachTheProgramAsXtermSendsThem)
{
    ShownTerminal terminal(false);
    terminal.start(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromUtf8(byteEcho)});
    ASSERT_TRUE(terminal.waitForRow(u"ready"_s)) << terminal.rows().join(u'\n').toStdString();
    int reads = 0;
    for (const bool application : {false, true}) {
        if (application) {
            QTest::keyClick(&terminal.widget, Qt::Key_Exclam, Qt::ShiftModifier);
            ASSERT_TRUE(terminal.waitForRow(u"applied"_s));
        }
        for (const KeyPress& press : keyPresses) {
            SCOPED_TRACE(press.name);
            SCOPED_TRACE(application ? "application modes" : "normal modes");
            QTest::keyClick(&terminal.widget, press.key, press.modifiers);
            const QString expected = QString::number(++reads) + u':' + QLatin1StringView(application ? press.application : press.normal);
            EXPECT_TRUE(terminal.waitForRow(expected)) << terminal.rows().join(u'\n').toStdString();
        }
    }
}

TEST(TerminalWidget, BashLessAndPythonUnderstandTheKeys)
{
    ShownTerminal terminal;
    const auto run = [&](const QString& command, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClicks(&terminal.widget, command);
        QTest::keyClick(&terminal.widget, key, modifiers);
    };
    // Every Enter a user may press runs the line.
    run(u"echo shift-enter"_s, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(terminal.waitForRow(u"shift-enter"_s)) << terminal.rows().join(u'\n').toStdString();
    run(u"echo ctrl-enter"_s, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(terminal.waitForRow(u"ctrl-enter"_s)) << terminal.rows().join(u'\n').toStdString();
    run(u"echo ctrl-j"_s, Qt::Key_J, Qt::ControlModifier);
    EXPECT_TRUE(terminal.waitForRow(u"ctrl-j"_s)) << terminal.rows().join(u'\n').toStdString();
    // Ctrl+Backspace deletes a character in readline, Ctrl+A goes to the start of the line.
    QTest::keyClicks(&terminal.widget, u"cho ctrl-hX"_s);
    QTest::keyClick(&terminal.widget, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClick(&terminal.widget, Qt::Key_A, Qt::ControlModifier);
    run(u"e"_s, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(terminal.waitForRow(u"ctrl-h"_s)) << terminal.rows().join(u'\n').toStdString();

    // less turns on application cursor keys; its arrows and page keys must still move it.
    run(u"clear; seq 1 500 | less"_s, Qt::Key_Return, {});
    ASSERT_TRUE(terminal.waitForForegroundProgram());
    ASSERT_TRUE(waitUntil([&] { return terminal.rows().value(0) == u"1"_s; })) << terminal.rows().join(u'\n').toStdString();
    QTest::keyClick(&terminal.widget, Qt::Key_Down);
    EXPECT_TRUE(waitUntil([&] { return terminal.rows().value(0) == u"2"_s; })) << terminal.rows().join(u'\n').toStdString();
    QTest::keyClick(&terminal.widget, Qt::Key_End);
    EXPECT_TRUE(terminal.waitForRow(u"500"_s)) << terminal.rows().join(u'\n').toStdString();
    QTest::keyClick(&terminal.widget, Qt::Key_Home);
    EXPECT_TRUE(waitUntil([&] { return terminal.rows().value(0) == u"1"_s; })) << terminal.rows().join(u'\n').toStdString();
    QTest::keyClick(&terminal.widget, Qt::Key_Q);
    ASSERT_TRUE(waitUntil([&] { return !terminal.widget.emulator().isAlternateScreen(); }));

    // The Python prompt edits with the arrows and runs the line on keypad Enter.
    run(u"clear; /usr/bin/python3 -q"_s, Qt::Key_Return, {});
    ASSERT_TRUE(terminal.waitForRow(u">>>"_s)) << terminal.rows().join(u'\n').toStdString();
    QTest::keyClicks(&terminal.widget, u"print(6*)"_s);
    QTest::keyClick(&terminal.widget, Qt::Key_Left);
    QTest::keyClicks(&terminal.widget, u"7"_s);
    QTest::keyClick(&terminal.widget, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(terminal.waitForRow(u"42"_s)) << terminal.rows().join(u'\n').toStdString();
    run(u"print('ctrl', 'm')"_s, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(terminal.waitForRow(u"ctrl m"_s)) << terminal.rows().join(u'\n').toStdString();
    QTest::keyClick(&terminal.widget, Qt::Key_D, Qt::ControlModifier);
}

TEST(TerminalWidget, ResizingTellsTheChild)
{
    ShownTerminal terminal;
    const auto& painter = terminal.widget.painter();
    terminal.widget.resize(static_cast<int>(std::ceil(100 * painter.cellWidth())), 30 * painter.cellHeight());
    ASSERT_TRUE(waitUntil([&] { return terminal.widget.emulator().columns() == 100; }));
    EXPECT_EQ(terminal.widget.emulator().rows(), 30);
    QTest::keyClicks(&terminal.widget, u"stty size"_s);
    QTest::keyClick(&terminal.widget, Qt::Key_Return);
    EXPECT_TRUE(terminal.waitForRow(u"30 100"_s));

    // A squeezed-away view keeps its size.
    terminal.widget.resize(7, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(terminal.widget.emulator().columns(), 100);
}

TEST(TerminalWidget, TheProgramStartsAtTheSizeItsWindowShowsIt)
{
    // The widget is started before it has a window, as a new tab is; the window is shown after.
    struct Case {
        const char* name;
        bool background; // another tab is in front of it
        QMargins margins; // of the tab's own layout around the terminal
    };
    for (const Case c : {Case{"shown tab", false, {}}, Case{"background tab", true, {}},
                         Case{"background tab with margins", true, {8, 14, 8, 8}}}) {
        SCOPED_TRACE(c.name);
        auto* widget = new TerminalWidget;
        // The pixel size comes with the grid: one that came later would send the program a SIGWINCH.
        widget->start(u"/usr/bin/python3"_s,
                      {u"-c"_s, u"import fcntl, os, struct, termios\n"
                                u"rows, columns, width, height = struct.unpack('4H', fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8)))\n"
                                u"print(rows, columns, 'pixels' if width and height else 'no pixels', flush=True)\n"
                                u"os.execvp('cat', ['cat'])"_s},
                      QProcessEnvironment::systemEnvironment().toStringList(), QDir::tempPath());
        QStackedWidget window;
        auto* front = new QWidget;
        window.addWidget(front);
        auto* tab = new QWidget;
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(c.margins);
        layout->addWidget(widget);
        window.addWidget(tab);
        if (!c.background)
            window.setCurrentWidget(tab);
        const auto& painter = widget->painter();
        window.resize(static_cast<int>(std::ceil(103 * painter.cellWidth())) + c.margins.left() + c.margins.right(),
                      37 * painter.cellHeight() + c.margins.top() + c.margins.bottom());
        QCoreApplication::processEvents();
        EXPECT_FALSE(widget->terminal().pty().isRunning());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(waitUntil([&] { return widget->emulator().visibleRows().contains(u"37 103 pixels"_s); }))
            << widget->emulator().visibleRows().join(u'\n').toStdString();

        // Brought to the front, the tab shows the grid the program started at, all of it.
        window.setCurrentWidget(tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(widget->geometry(), layout->contentsRect());
        EXPECT_EQ(widget->emulator().rows(), 37);
        EXPECT_EQ(widget->emulator().columns(), 103);
    }
}

// A terminal started once something it waited for came (its folder answering) is in its window
// already: the program starts within the call, at the size the window shows it at, rather than on a
// later turn of the event loop that could first be spent drawing the window.
TEST(TerminalWidget, AProgramStartedInAShownWindowStartsAtOnceAtItsSize)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins({});
    auto* widget = new TerminalWidget;
    layout->addWidget(widget);
    const auto& painter = widget->painter();
    window.resize(static_cast<int>(std::ceil(91 * painter.cellWidth())), 29 * painter.cellHeight());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    widget->start(u"/bin/sh"_s, {u"-c"_s, u"stty size; exec cat"_s},
                  QProcessEnvironment::systemEnvironment().toStringList(), QDir::tempPath());
    EXPECT_TRUE(widget->terminal().pty().isRunning());
    EXPECT_TRUE(waitUntil([&] { return widget->emulator().visibleRows().contains(u"29 91"_s); }))
        << widget->emulator().visibleRows().join(u'\n').toStdString();
}

TEST(TerminalWidget, MouseSelectsWordsAndLinesAndCopies)
{
    ShownTerminal terminal(false);
    terminal.widget.emulator().feed("cd /tmp/some-dir/file.txt now\r\nsecond line");

    QTest::mouseDClick(&terminal.widget, Qt::LeftButton, {}, terminal.cellCenter(0, 8));
    EXPECT_EQ(terminal.widget.selectedText(), u"/tmp/some-dir/file.txt"_s);

    terminal.widget.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), u"/tmp/some-dir/file.txt"_s);

    // Dragging across lines takes the cells between the press and the release.
    QTest::mousePress(&terminal.widget, Qt::LeftButton, {}, terminal.cellCenter(0, 26) - QPoint(3, 0));
    QMouseEvent move(QEvent::MouseMove, terminal.cellCenter(1, 6) - QPoint(3, 0), terminal.widget.mapToGlobal(terminal.cellCenter(1, 6)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&terminal.widget, &move);
    QTest::mouseRelease(&terminal.widget, Qt::LeftButton, {}, terminal.cellCenter(1, 6) - QPoint(3, 0));
    EXPECT_EQ(terminal.widget.selectedText(), u"now\nsecond"_s);

    // A plain click selects nothing.
    QTest::mouseClick(&terminal.widget, Qt::LeftButton, {}, terminal.cellCenter(1, 2));
    EXPECT_FALSE(terminal.widget.hasSelection());
}

TEST(TerminalWidget, WheelScrollsTheHistory)
{
    ShownTerminal terminal(false);
    for (int i = 0; i < 100; ++i)
        terminal.widget.emulator().feed(QByteArray("line ").append(QByteArray::number(i)).append("\r\n"));
    QWheelEvent up(QPointF(10, 10), terminal.widget.mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&terminal.widget, &up);
    EXPECT_EQ(terminal.widget.emulator().displayOffset(), 3);
    QTest::keyClick(&terminal.widget, Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(terminal.widget.emulator().displayOffset(), 3 + terminal.widget.emulator().rows() - 1);
}

TEST(TerminalWidget, AProgramThatAsksForTheMouseGetsItsClicks)
{
    ShownTerminal terminal(false);
    terminal.start(u"/bin/bash"_s, {u"-c"_s, uR"(printf '\e[?1000h\e[?1006h'; cat -v)"_s});
    ASSERT_TRUE(waitUntil([&] {
        return terminal.widget.emulator().mouseModes() ==
               velk::term::MouseModes{velk::term::MouseTracking::clicks, velk::term::MouseEncoding::sgr};
    }));
    const auto reports = [&] { return terminal.rows().filter(u"^[[<"_s); };

    QTest::mouseClick(&terminal.widget, Qt::LeftButton, {}, terminal.cellCenter(4, 9));
    QTest::keyClick(&terminal.widget, Qt::Key_Return);
    // The terminal echoes the report as it was typed, then cat -v prints what it read.
    EXPECT_TRUE(waitUntil([&] { return reports().count(u"^[[<0;10;5M^[[<0;10;5m"_s) == 2; }))
        << terminal.rows().join(u'\n').toStdString();
    EXPECT_FALSE(terminal.widget.hasSelection());

    // With Shift the mouse selects, and the program hears nothing.
    QTest::mousePress(&terminal.widget, Qt::LeftButton, Qt::ShiftModifier, terminal.cellCenter(0, 1));
    QMouseEvent drag(QEvent::MouseMove, terminal.cellCenter(0, 8), terminal.widget.mapToGlobal(terminal.cellCenter(0, 8)),
                     Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(&terminal.widget, &drag);
    QTest::mouseRelease(&terminal.widget, Qt::LeftButton, Qt::ShiftModifier, terminal.cellCenter(0, 8));
    EXPECT_TRUE(terminal.widget.hasSelection());
    QTest::keyClicks(&terminal.widget, u"ok"_s);
    QTest::keyClick(&terminal.widget, Qt::Key_Return);
    EXPECT_TRUE(terminal.waitForRow(u"ok"_s));
    EXPECT_EQ(reports().size(), 2);
}

namespace {

class MenuCountingTerminal : public TerminalWidget {
public:
    int menus = 0;

protected:
    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
};

} // namespace

TEST(TerminalWidget, ARightClickTheProgramGetsOpensNoMenuUnlessShiftIsHeld)
{
    MenuCountingTerminal widget;
    widget.resize(400, 300);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QByteArray sent;
    QObject::connect(&widget.emulator(), &velk::term::Emulator::outputReady, [&](const QByteArray& bytes) { sent += bytes; });
    const QPoint point(5, 5);
    // As X11 windows have it: the press, then the request for a menu, then the release.
    const auto rightClick = [&](Qt::KeyboardModifiers modifiers) {
        QTest::mousePress(&widget, Qt::RightButton, modifiers, point);
        QContextMenuEvent request(QContextMenuEvent::Mouse, point, widget.mapToGlobal(point), modifiers);
        QApplication::sendEvent(&widget, &request);
        QTest::mouseRelease(&widget, Qt::RightButton, modifiers, point);
    };

    rightClick({});
    EXPECT_EQ(widget.menus, 1);
    EXPECT_EQ(sent, "");

    widget.emulator().feed("\x1b[?1000h");
    rightClick({});
    EXPECT_EQ(widget.menus, 1);
    EXPECT_EQ(sent, "\x1b[M\"!!\x1b[M#!!");
    rightClick(Qt::ShiftModifier);
    EXPECT_EQ(widget.menus, 2);
    // The menu key is the view's in any case.
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, point, widget.mapToGlobal(point));
    QApplication::sendEvent(&widget, &fromKeyboard);
    EXPECT_EQ(widget.menus, 3);
    EXPECT_EQ(sent, "\x1b[M\"!!\x1b[M#!!");
}

TEST(TerminalWidget, PaintsTrueColourBackgroundsInTheirCells)
{
    ShownTerminal terminal(false);
    terminal.widget.emulator().feed("\x1b[48;2;255;0;0m  \x1b[0m  \x1b[48;5;21m  \x1b[0m");
    const QImage image = terminal.widget.grab().toImage();
    const QColor first = image.pixelColor(terminal.cellCenter(0, 0));
    EXPECT_EQ(first, QColor(255, 0, 0));
    const QColor blue = image.pixelColor(terminal.cellCenter(0, 4));
    EXPECT_EQ(blue, QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(terminal.cellCenter(0, 2)), terminal.widget.painter().palette().background);
}

TEST(TerminalWidget, GlyphsFromFallbackFontsKeepTheirCells)
{
    // Each screen row holds symbols, wide characters and emoji between letters; the row below it
    // holds the same letters with blanks instead. The letters must come out the same in both.
    struct Case {
        const char* name;
        QString withSymbols;
        QString withBlanks;
    };
    const Case cases[] = {
        {"symbols", u"ab\u23fa cd\u23bf ef\u23af gh\u29c9 ij\u23f5 kl"_s, u"ab  cd  ef  gh  ij  kl"_s},
        {"wide characters", u"ab\u4e2d\u6587cd\ud55c\uae00ef"_s, u"ab    cd    ef"_s},
        {"emoji", u"ab\U0001F600cd\U0001F680ef"_s, u"ab  cd  ef"_s},
    };
    ShownTerminal terminal(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terminal.widget.emulator().feed(QByteArray("\x1b[?25l\x1b[H\x1b[2J" + c.withSymbols.toUtf8() + "\r\n" + c.withBlanks.toUtf8()));
        terminal.widget.repaint();
        const QImage image = terminal.widget.grab().toImage();
        if (!qEnvironmentVariableIsEmpty("SAVE")) image.copy(0, 0, 300, 60).save(QString::fromLocal8Bit(qgetenv("SAVE")) + QString::fromUtf8(c.name) + u".png"_s);
        const auto& painter = terminal.widget.painter();
        // The pixels wholly inside a cell: those on its edges are shared with the neighbours.
        const auto cellImage = [&](int row, int column) {
            const int left = static_cast<int>(std::ceil(column * painter.cellWidth()));
            const int right = static_cast<int>(std::floor((column + 1) * painter.cellWidth()));
            return image.copy(left, row * painter.cellHeight(), right - left, painter.cellHeight());
        };
        const QColor background = terminal.widget.painter().palette().background;
        for (int column = 0; column < c.withBlanks.size(); ++column) {
            if (c.withBlanks.at(column) == u' ') {
                if (c.withBlanks.at(column - 1) != u' ') {
                    // The first cell of a symbol's place has ink of its own.
                    const QImage cell = cellImage(0, column);
                    bool inked = false;
                    for (int y = 0; y < cell.height() && !inked; ++y)
                        for (int x = 0; x < cell.width() && !inked; ++x)
                            inked = cell.pixelColor(x, y) != background;
                    EXPECT_TRUE(inked) << "column " << column;
                }
                continue;
            }
            EXPECT_EQ(cellImage(0, column), cellImage(1, column)) << "column " << column;
        }
    }
}

TEST(TerminalWidget, BoxDrawingLinesJoinAcrossCells)
{
    // Box-drawing glyphs reach past their advance; drawn shrunk, a frame's edges fall apart in dashes.
    ShownTerminal terminal(false);
    terminal.widget.emulator().feed("\x1b[?25l\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80");
    terminal.widget.repaint();
    const QImage image = terminal.widget.grab().toImage();
    const auto& painter = terminal.widget.painter();
    const QColor background = painter.palette().background;
    const int right = static_cast<int>(std::floor(6 * painter.cellWidth()));
    bool unbroken = false;
    for (int y = 0; y < painter.cellHeight() && !unbroken; ++y) {
        unbroken = true;
        for (int x = 0; x < right && unbroken; ++x)
            unbroken = image.pixelColor(x, y) != background;
    }
    EXPECT_TRUE(unbroken);
}

namespace {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

TEST(TerminalWidget, CtrlShowsLinksAndCtrlClickOpensThem)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(u"https"_s, &recorder, "open");
    ShownTerminal terminal(false);
    terminal.widget.emulator().feed("docs: https://example.com/guide.");
    const QPoint onLink = terminal.cellCenter(0, 10);

    QTest::mouseMove(&terminal.widget, onLink);
    EXPECT_EQ(terminal.widget.cursor().shape(), Qt::IBeamCursor);
    QTest::mouseClick(&terminal.widget, Qt::LeftButton, {}, onLink);
    EXPECT_TRUE(recorder.opened.isEmpty());

    QTest::keyPress(&terminal.widget, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(terminal.widget.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&terminal.widget, Qt::LeftButton, Qt::ControlModifier, onLink);
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(u"https://example.com/guide"_s)});
    EXPECT_FALSE(terminal.widget.hasSelection());
    QTest::keyRelease(&terminal.widget, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(terminal.widget.cursor().shape(), Qt::IBeamCursor);
    QDesktopServices::unsetUrlHandler(u"https"_s);
}

#include "TerminalWidgetTest.moc"

namespace {

// The pixel rows of an area that differ from the background, and the inked columns of the first.
struct Ink {
    std::set<int> rows;
    std::vector<int> columnsOnFirstRow;
};

Ink inkIn(const QImage& image, QRect area, const QColor& background)
{
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != background)
                ink.rows.insert(y);
    if (!ink.rows.empty())
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, *ink.rows.begin()) != background)
                ink.columnsOnFirstRow.push_back(x);
    return ink;
}

} // namespace

TEST(TerminalWidget, DrawsTheTextStylesProgramsAskFor)
{
    ShownTerminal terminal(false);
    // One style per row; the decorations are drawn under blanks so nothing else inks the cells.
    terminal.widget.emulator().feed("\x1b[?25l"
                                    "\x1b[31m\u2588\u2588\u2588\u2588\x1b[0m\r\n"
                                    "\x1b[2;31m\u2588\u2588\u2588\u2588\x1b[0m\r\n"
                                    "\x1b[8;31m\u2588\u2588\u2588\u2588\x1b[0m\r\n"
                                    "\x1b[53m        \x1b[0m\r\n"
                                    "\x1b[4m        \x1b[0m\r\n"
                                    "\x1b[4;58;2;0;255;0m        \x1b[0m\r\n"
                                    "\x1b[4:3m        \x1b[0m\r\n"
                                    "\x1b[4:4m        \x1b[0m\r\n"
                                    "\x1b[4:5m        \x1b[0m");
    const QImage image = terminal.widget.grab().toImage();
    const auto& painter = terminal.widget.painter();
    const QColor background = painter.palette().background;
    const auto rowArea = [&](int row) {
        return QRect(0, row * painter.cellHeight(), static_cast<int>(8 * painter.cellWidth()), painter.cellHeight());
    };
    const QColor red = image.pixelColor(terminal.cellCenter(0, 1));
    const QColor faint = image.pixelColor(terminal.cellCenter(1, 1));
    ASSERT_NE(red, background);
    EXPECT_NE(faint, red);
    EXPECT_NE(faint, background);
    EXPECT_TRUE(inkIn(image, rowArea(2), background).rows.empty()) << "hidden text shows";

    const Ink overline = inkIn(image, rowArea(3), background);
    ASSERT_EQ(overline.rows.size(), 1u);
    EXPECT_EQ(*overline.rows.begin(), rowArea(3).top());

    const Ink single = inkIn(image, rowArea(4), background);
    ASSERT_EQ(single.rows.size(), 1u);
    EXPECT_EQ(image.pixelColor(5, *single.rows.begin()), painter.palette().foreground);

    const Ink coloured = inkIn(image, rowArea(5), background);
    ASSERT_EQ(coloured.rows.size(), 1u);
    EXPECT_EQ(image.pixelColor(5, *coloured.rows.begin()), QColor(0, 255, 0));

    EXPECT_GE(inkIn(image, rowArea(6), background).rows.size(), 2u) << "a curly underline is not straight";
    // Dotted: every other pixel; dashed: runs with gaps. Neither is a solid line.
    const int width = rowArea(7).width();
    const Ink dotted = inkIn(image, rowArea(7), background);
    const Ink dashed = inkIn(image, rowArea(8), background);
    EXPECT_NEAR(static_cast<int>(dotted.columnsOnFirstRow.size()), width / 2, 2);
    EXPECT_GT(static_cast<int>(dashed.columnsOnFirstRow.size()), width / 2);
    EXPECT_LT(static_cast<int>(dashed.columnsOnFirstRow.size()), width - 4);
}

TEST(TerminalWidget, ReverseVideoTradesTextAndBackground)
{
    ShownTerminal terminal(false);
    const auto& painter = terminal.widget.painter();
    const QColor foreground = painter.palette().foreground;
    const QColor background = painter.palette().background;
    terminal.widget.emulator().feed("\x1b[?25l\x1b[?5h");
    EXPECT_EQ(terminal.widget.grab().toImage().pixelColor(terminal.cellCenter(3, 3)), foreground);
    terminal.widget.emulator().feed("\x1b[?5l");
    EXPECT_EQ(terminal.widget.grab().toImage().pixelColor(terminal.cellCenter(3, 3)), background);
}

TEST(TerminalWidget, TheCaretTakesTheShapeAskedForAndBlinksOnlyWhenShownAndFocused)
{
    ShownTerminal terminal;
    TerminalWidget& widget = terminal.widget;
    widget.activateWindow();
    widget.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    ASSERT_TRUE(waitUntil([&] { return widget.hasFocus(); }));
    const auto& painter = widget.painter();
    const QColor caret = painter.palette().cursor;
    const QColor background = painter.palette().background;

    // Each case asks for a steady caret, so the picture does not depend on the blink's phase.
    struct Case {
        const char* sequence;
        velk::term::Emulator::CursorShape shape;
        QPoint (*inked)(QRect cell); // a pixel the caret covers
        QPoint (*clear)(QRect cell); // one it leaves alone
    };
    const Case cases[] = {
        {"2", velk::term::Emulator::CursorShape::block, [](QRect c) { return c.center(); }, nullptr},
        {"4", velk::term::Emulator::CursorShape::underline, [](QRect c) { return QPoint(c.center().x(), c.bottom()); },
         [](QRect c) { return c.center(); }},
        {"6", velk::term::Emulator::CursorShape::bar, [](QRect c) { return QPoint(c.left(), c.center().y()); },
         [](QRect c) { return c.center(); }},
    };
    // The caret's cell without the pixels it shares with its neighbours.
    const auto caretCell = [&] {
        const auto& screen = widget.emulator();
        const int left = static_cast<int>(std::ceil(screen.cursorColumn() * painter.cellWidth()));
        const int right = static_cast<int>(std::floor((screen.cursorColumn() + 1) * painter.cellWidth())) - 1;
        const int top = static_cast<int>(screen.cursorRow()) * painter.cellHeight();
        return QRect(QPoint(left, top), QPoint(right, top + painter.cellHeight() - 1));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        QTest::keyClicks(&widget, u"clear; printf '\\033[%1 q'"_s.arg(QString::fromLatin1(c.sequence)));
        QTest::keyClick(&widget, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            return widget.emulator().cursorShape() == c.shape && !widget.isCaretBlinking() &&
                   widget.emulator().visibleRows().first().trimmed() == u"$"_s;
        }));
        const QImage image = widget.grab().toImage();
        EXPECT_EQ(image.pixelColor(c.inked(caretCell())), caret);
        if (c.clear) {
            EXPECT_EQ(image.pixelColor(c.clear(caretCell())), background);
        }
    }

    // Without the focus the caret is an outline: its middle shows what lies beneath.
    widget.clearFocus();
    ASSERT_TRUE(waitUntil([&] { return !widget.hasFocus(); }));
    const QImage unfocused = widget.grab().toImage();
    EXPECT_EQ(unfocused.pixelColor(caretCell().topLeft()), caret);
    EXPECT_EQ(unfocused.pixelColor(caretCell().center()), background);
    // On a reverse-video screen the caret's colour is the background's: the outline takes the
    // caret's text colour there.
    widget.emulator().feed("\x1b[?5h");
    const QImage reversed = widget.grab().toImage();
    EXPECT_EQ(reversed.pixelColor(caretCell().topLeft()), painter.palette().cursorText);
    EXPECT_EQ(reversed.pixelColor(caretCell().center()), caret);
    widget.emulator().feed("\x1b[?5l");

    // A blinking caret blinks with the focus, and stops when the terminal is hidden.
    widget.setFocus();
    QTest::keyClicks(&widget, u"printf '\\033[1 q'"_s);
    QTest::keyClick(&widget, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return widget.isCaretBlinking(); }));
    widget.clearFocus();
    EXPECT_FALSE(widget.isCaretBlinking());
    widget.setFocus();
    ASSERT_TRUE(waitUntil([&] { return widget.isCaretBlinking(); }));
    widget.hide();
    EXPECT_FALSE(widget.isCaretBlinking());
}

TEST(TerminalWidget, WhatReachesTheScreenIsWhatAFullPaintDraws)
{
    // Output repaints only the cells it changed; pixels a change reaches past its cells (a glyph
    // wider than its cell, the old caret, a shifted row) must not stay behind on the screen.
    ShownTerminal terminal(false);
    terminal.start(u"/bin/sh"_s, {u"-c"_s, u"stty raw -echo; printf ready; exec cat"_s});
    ASSERT_TRUE(terminal.waitForRow(u"ready"_s));
    TerminalWidget& widget = terminal.widget;
    const auto shown = [&] {
        return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto painted = [&] { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    struct Step {
        const char* name;
        const char* bytes;
    };
    const Step steps[] = {
        {"text with a steady caret", "\x1b[2 q\r\x1b[Khello world"},
        {"overwritten in italics", "\r\x1b[3mWWWWW\x1b[0m"},
        {"box drawing", "\x1b[2;1H\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80 \xe2\x94\x82" "x"},
        {"box drawing overwritten", "\x1b[2;2Hab"},
        {"characters inserted", "\x1b[1;3H\x1b[2@"},
        {"characters deleted", "\x1b[1;2H\x1b[3P"},
        {"wide characters", "\x1b[3;1H\xe4\xb8\xad\xe6\x96\x87" "ab"},
        {"half of a wide character overwritten", "\x1b[3;2Hx"},
        {"coloured background", "\x1b[4;4H\x1b[41m  \x1b[0m"},
        {"erased to the end of the line", "\x1b[4;5H\x1b[K"},
        {"a block caret on a skin-toned emoji", "\x1b[2 q\x1b[5;1H\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd ok\x1b[5;1H"},
        {"the caret moved off the emoji", "\x1b[5;7H"},
        {"the caret moved back onto the emoji", "\x1b[5;1H"},
        {"caret moved far", "\x1b[6;30H"},
        {"bar caret", "\x1b[6 q\x1b[1;1H"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        widget.terminal().send(step.bytes);
        EXPECT_TRUE(waitUntil([&] { return shown() == painted(); }));
    }
}

TEST(TerminalWidget, EmojiSequencesAreDrawnAsOneGlyphAcrossTheCellsProgramsCount)
{
    // Each sequence between two letters, and below it the letters with blanks in the cells
    // programs give the sequence (the sum of its characters' wcwidth).
    struct Case {
        const char* name;
        QString sequence;
        int cells;
    };
    const Case cases[] = {
        {"skin tone", u"\U0001F44D\U0001F3FD"_s, 4},
        {"flag", u"\U0001F1E9\U0001F1EA"_s, 2},
        {"family", u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s, 6},
        {"variation selector", u"\u2764\uFE0F"_s, 1},
    };
    ShownTerminal terminal(false);
    const auto& painter = terminal.widget.painter();
    velk::term::GlyphCache glyphs;
    glyphs.setFonts({painter.font(), painter.font(), painter.font(), painter.font()}, painter.cellWidth());
    QByteArray all = "\x1b[?25l\x1b[H\x1b[2J";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terminal.widget.emulator().feed(
            QByteArray("\x1b[H\x1b[2J\x1b[?25lx" + c.sequence.toUtf8() + "x\r\nx" + QByteArray(c.cells, ' ') + 'x'));
        std::vector<velk::term::Cell> cells;
        terminal.widget.emulator().lineCells(terminal.widget.emulator().firstScreenLine(), cells);
        ASSERT_EQ(cells[static_cast<size_t>(c.cells + 1)].characters[0], U'x');
        // The sequence is drawn from its first cell, and the colour emoji font forms it into one glyph.
        const int end = velk::term::emojiSequenceEnd(cells, 1);
        EXPECT_EQ(end, 1 + c.cells);
        const auto& drawn = end > 1 + cells[1].width ? glyphs.sequenceGlyphs(cells, 1, end)
                                                      : glyphs.glyphs(cells[1], velk::term::GlyphCache::regular);
        EXPECT_EQ(drawn.size(), 1);

        // The letters on either side are drawn as on the row without the sequence, which has ink.
        terminal.widget.repaint();
        const QImage image = terminal.widget.grab().toImage();
        const auto cellsImage = [&](int row, int column, int count) {
            const int left = static_cast<int>(std::ceil(column * painter.cellWidth()));
            const int right = static_cast<int>(std::floor((column + count) * painter.cellWidth()));
            return image.copy(left, row * painter.cellHeight(), right - left, painter.cellHeight());
        };
        EXPECT_EQ(cellsImage(0, 0, 1), cellsImage(1, 0, 1));
        EXPECT_EQ(cellsImage(0, c.cells + 1, 1), cellsImage(1, c.cells + 1, 1));
        EXPECT_NE(cellsImage(0, 1, c.cells), cellsImage(1, 1, c.cells));
        all += c.sequence.toUtf8() + ' ';
    }
    // What the user sees, to look at: the four sequences in a row.
    terminal.widget.emulator().feed(all);
    terminal.widget.repaint();
    QDir().mkpath(QStringLiteral(VELK_SCREENSHOTS));
    terminal.widget.grab(QRect(0, 0, static_cast<int>(20 * painter.cellWidth()), painter.cellHeight()))
        .save(QStringLiteral(VELK_SCREENSHOTS "/terminal-emoji-sequences.png"));
}

// A subdivision's flag is a black flag, five tag letters and a cancel tag: seven code points in
// one cell. Drawn whole it is that flag, not the plain black flag its first code point shows;
// copied, on the screen and from the scroll-back, it keeps every code point.
TEST(TerminalWidget, ASubdivisionFlagIsDrawnAndCopiedWhole)
{
    const QString scotland = u"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"_s;
    ShownTerminal terminal(false);
    velk::term::Emulator& emulator = terminal.widget.emulator();
    const velk::term::LineNumber flagLine = emulator.firstScreenLine();
    emulator.feed(QByteArray("\x1b[?25la" + scotland.toUtf8() + "b\r\na" + u"\U0001F3F4"_s.toUtf8() + "b"));

    terminal.widget.repaint();
    const QImage image = terminal.widget.grab().toImage();
    const auto& painter = terminal.widget.painter();
    const auto flagImage = [&](int row) {
        const int left = static_cast<int>(std::ceil(painter.cellWidth()));
        const int right = static_cast<int>(std::floor(3 * painter.cellWidth()));
        return image.copy(left, row * painter.cellHeight(), right - left, painter.cellHeight());
    };
    EXPECT_NE(flagImage(0), flagImage(1));

    // Character selection runs between cells: from before "a" to after "b".
    QTest::mousePress(&terminal.widget, Qt::LeftButton, {}, terminal.cellCenter(0, 0) - QPoint(3, 0));
    QMouseEvent move(QEvent::MouseMove, terminal.cellCenter(0, 4) - QPoint(3, 0),
                     terminal.widget.mapToGlobal(terminal.cellCenter(0, 4)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&terminal.widget, &move);
    QTest::mouseRelease(&terminal.widget, Qt::LeftButton, {}, terminal.cellCenter(0, 4) - QPoint(3, 0));
    const QString expected = u"a"_s + scotland + u"b"_s;
    terminal.widget.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), expected);

    // The selection stays on its line as the line scrolls into the scroll-back.
    emulator.feed(QByteArray(emulator.rows(), '\n'));
    ASSERT_LT(flagLine, emulator.firstScreenLine());
    ASSERT_TRUE(terminal.widget.hasSelection());
    QApplication::clipboard()->clear();
    terminal.widget.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
}

TEST(EmojiSequence, JoinsOnlyTheCellsThatMakeOneEmoji)
{
    struct Case {
        const char* name;
        QString text;
        std::vector<int> ends; // where each drawn piece ends, left to right
    };
    const Case cases[] = {
        {"flags pair their indicators in turn", u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EE"_s, {2, 4, 5}},
        {"one skin tone per pictograph", u"\U0001F44D\U0001F3FD\U0001F3FD"_s, {4, 6}},
        {"a joiner after a letter joins nothing", u"a\u200D\U0001F44D"_s, {1, 3}},
        {"a joiner at the end of the text", u"\U0001F468\u200Dx"_s, {2, 3}},
        {"a letter keeps emoji apart", u"\u2705x\U0001F44D"_s, {2, 3, 5}},
        {"skin tone, then a joiner", u"\U0001F469\U0001F3FD\u200D\U0001F4BB!"_s, {6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velk::term::Emulator emulator(1, 20);
        emulator.feed(c.text.toUtf8());
        std::vector<velk::term::Cell> cells;
        emulator.lineCells(emulator.firstScreenLine(), cells);
        std::vector<int> ends;
        for (int column = 0; column < 20 && !cells[static_cast<size_t>(column)].isBlank();)
            ends.push_back(column = velk::term::emojiSequenceEnd(cells, column));
        EXPECT_EQ(ends, c.ends);
    }
}
