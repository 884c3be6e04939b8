#include <VelkTerm/TerminalWidget.h>

#include <support/ShellOnPty.h>
#include <support/WaitUntil.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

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
        QStringList environment = QProcessEnvironment::systemEnvironment().toStringList();
        environment << u"PS1=$ "_s << u"TERM=xterm-256color"_s;
        EXPECT_TRUE(widget.terminal().start(u"/bin/bash"_s, velk::test::ShellOnPty::interactiveArguments(u"bash"_s),
                                            environment, QDir::tempPath()));
        EXPECT_TRUE(waitUntil([&] { return rows().join(u'\n').contains(u'$'); }));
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
    velk::term::Pty& pty = terminal.widget.terminal().pty();
    ASSERT_TRUE(waitUntil([&] { return tcgetpgrp(pty.masterDescriptor()) != pty.processId(); }));
    QTest::keyClick(&terminal.widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&terminal.widget, Qt::Key_Tab);
    QTest::keyClick(&terminal.widget, Qt::Key_Return);
    EXPECT_TRUE(terminal.waitForRow(u"^A^I"_s)) << terminal.rows().join(u'\n').toStdString();
    QTest::keyClick(&terminal.widget, Qt::Key_D, Qt::ControlModifier);
}

TEST(TerminalWidget, ResizingTellsTheChild)
{
    ShownTerminal terminal;
    const auto& painter = terminal.widget.painter();
    terminal.widget.resize(static_cast<int>(std::ceil(100 * painter.cellWidth())), 30 * painter.cellHeight());
    EXPECT_EQ(terminal.widget.emulator().columns(), 100);
    EXPECT_EQ(terminal.widget.emulator().rows(), 30);
    QTest::keyClicks(&terminal.widget, u"stty size"_s);
    QTest::keyClick(&terminal.widget, Qt::Key_Return);
    EXPECT_TRUE(terminal.waitForRow(u"30 100"_s));

    // A squeezed-away view keeps its size.
    terminal.widget.resize(7, 600);
    EXPECT_EQ(terminal.widget.emulator().columns(), 100);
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
