/*
 * Drives a terminal view as a running program, a mouse and a keyboard would, and checks what it
 * reports: sampled snapshots, visible lines, selection changes, menu entries, key input and colour
 * answers. Most cases have no child process; their bytes go through deliver, which feeds the
 * emulator and then raises the terminal's signal. Two cases start python3 on the terminal, because
 * sampling over time and answers to queries need a live peer. The shared capture and the
 * application palette belong to the whole process, so the last line of the case that changes one
 * sets it back.
 */
#include <Velk/Attention/SelectionCapture.h>
#include <Velk/Sessions/VelkTerminalView.h>
#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/StockWidgetPalette.h>

#include <support/WaitUntil.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::ReminderPreset;
using velk::VelkTerminalView;
using velk::test::waitUntil;

namespace {

// Output as the child's would arrive: parsed, then handed to the view's hooks.
void deliver(VelkTerminalView& view, const QByteArray& bytes)
{
    // Feeding comes first, so whoever reads the emulator on the signal finds these bytes already
    // on the screen.
    view.emulator().feed(bytes);
    Q_EMIT view.terminal().outputProcessed(bytes);
}

// Keeps the calls in order instead of acting on them, so a case can check both what was captured
// and that nothing was.
struct RecordingCapture : velk::SelectionCapture {
    QStringList notes;
    QList<std::pair<QString, ReminderPreset>> reminders;
    void addToNotes(const QString& text) override { notes.append(text); }
    void createReminder(const QString& text, ReminderPreset preset) override { reminders.append({text, preset}); }
};

// Flattens a menu into strings so that order, separators and enabled state compare in one check: a
// separator gives "-", a disabled Copy gives "Copy (off)".
QStringList menuTitles(const QMenu& menu)
{
    QStringList titles;
    for (QAction* action : menu.actions())
        titles << (action->isSeparator() ? u"-"_s : action->text() + (action->isEnabled() ? u""_s : u" (off)"_s));
    return titles;
}

} // namespace

TEST(VelkTerminalView, OutputBurstYieldsOneSnapshotAfterTheFirstChunk)
{
    VelkTerminalView view;
    QSignalSpy snapshots(&view, &VelkTerminalView::snapshotUpdated);
    QElapsedTimer clock;
    clock.start();
    // The fifty chunks arrive without a return to the event loop, so a timer started by the first
    // can fire only once wait runs the loop.
    for (int i = 0; i < 50; ++i)
        deliver(view, "x");
    ASSERT_TRUE(snapshots.wait(int(std::chrono::milliseconds(velk::test::patience).count())));
    // Shows that the snapshot came after a delay and not straight from the first chunk; 20 leaves
    // some slack below the 25 ms interval.
    EXPECT_GE(clock.elapsed(), 20);
    // Longer than two intervals, so a second, unwanted snapshot would have arrived before the
    // count.
    QTest::qWait(60);
    EXPECT_EQ(snapshots.size(), 1);
    // Fifty letters mean the screen was read at the end of the interval; read at the first chunk
    // it would hold one.
    EXPECT_EQ(snapshots.first().first().value<velk::ScreenSnapshot>().texts(), QStringList{QString(50, u'x')});
}

TEST(VelkTerminalView, ContinuousOutputIsSampledAboutEvery25Milliseconds)
{
    VelkTerminalView view;
    QSignalSpy snapshots(&view, &VelkTerminalView::snapshotUpdated);
    QSignalSpy finished(&view.terminal(), &velk::term::Terminal::finished);
    ASSERT_TRUE(view.terminal().start(
        u"/usr/bin/python3"_s,
        {u"-c"_s, u"import time\nend = time.time() + 1\nwhile time.time() < end:\n    print('x', flush=True)\n    time.sleep(0.002)"_s},
        {}, u"/"_s));
    ASSERT_TRUE(finished.wait(10000));
    // Output that came just before the child ended may still wait for its sample, so two intervals
    // pass before counting.
    QTest::qWait(50);
    // One second of output at one snapshot per 25 ms; a loaded machine delivers fewer, never more.
    EXPECT_GE(snapshots.size(), 8);
    // 1000 ms / 25 ms gives 40 snapshots, and the bound allows two more at the edges.
    EXPECT_LE(snapshots.size(), 42);
}

TEST(VelkTerminalView, VisibleLinesAreTrimmedAndSkipBlankRows)
{
    VelkTerminalView view;
    // The six rows decide the numbers below: after twenty lines the live screen holds rows 15 to
    // 19 and the empty row of the cursor.
    view.terminal().resize(6, 40);
    // Covers leading spaces, an empty row, a row of only a space and a tab, and a trailing
    // ideographic space, which must be trimmed like a plain one.
    deliver(view, "  indented  \r\n\r\n \t \r\n\tlast\u3000\r\n");
    EXPECT_EQ(view.visibleLines(), (QStringList{u"indented"_s, u"last"_s}));

    for (int i = 0; i < 20; ++i)
        deliver(view, QByteArray("row ").append(QByteArray::number(i)).append("\r\n"));
    // Ten lines back moves the top row from row 15 to row 5.
    view.emulator().setDisplayOffset(10);
    EXPECT_EQ(view.visibleLines().first(), u"row 5"_s);

    // The monitor reads the live screen, numbered in the history, wherever the view is scrolled.
    const velk::ScreenSnapshot snapshot = view.screenSnapshot();
    // Five and not six, as the blank cursor row is left out; the cursor's number is therefore one
    // past the last line.
    ASSERT_EQ(snapshot.lines.size(), 5);
    EXPECT_EQ(snapshot.lines.first().text, u"row 15"_s);
    EXPECT_EQ(snapshot.lines.last().text, u"row 19"_s);
    EXPECT_EQ(snapshot.lines.last().number - snapshot.lines.first().number, 4);
    ASSERT_TRUE(snapshot.cursorLine.has_value());
    EXPECT_EQ(*snapshot.cursorLine, snapshot.lines.last().number + 1);
    // This sequence hides the cursor, and a hidden cursor counts as no cursor line.
    deliver(view, "\x1b[?25l");
    EXPECT_FALSE(view.screenSnapshot().cursorLine.has_value());
}

TEST(VelkTerminalView, SelectionReportsOnlyItsBeginningAndEnd)
{
    VelkTerminalView view;
    view.resize(400, 200);
    view.show();
    deliver(view, "alpha beta gamma");
    QSignalSpy changes(&view, &VelkTerminalView::selectionStateChanged);
    // Aims at the middle of a cell in the first row, so rounding cannot reach a neighbour: column
    // 1 at a width of 8 gives x = 12, between 8 and 16.
    const auto cell = [&](int column) {
        return QPoint(static_cast<int>((column + 0.5) * view.painter().cellWidth()), view.painter().cellHeight() / 2);
    };
    QTest::mouseDClick(&view, Qt::LeftButton, {}, cell(1));
    QTest::mouseDClick(&view, Qt::LeftButton, {}, cell(7));
    // The first double click selects "alpha", the second replaces it by "beta". Something stays
    // selected throughout, so that is one change and not two or three.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_EQ(view.selectedTextOrEmpty(), u"beta"_s);
    view.clearSelection();
    ASSERT_EQ(changes.size(), 2);
    EXPECT_FALSE(changes.at(1).at(0).toBool());
}

TEST(VelkTerminalView, ContextMenuAndCaptureFollowTheSelection)
{
    // Declared before the view, so it is destroyed after it.
    RecordingCapture capture;
    velk::SelectionCapture::setShared(&capture);
    VelkTerminalView view;
    view.resize(400, 200);
    view.show();
    deliver(view, "error: disk full");

    std::unique_ptr<QMenu> menu(view.createContextMenu());
    // The second title is compared with itself, which fixes the number and order of the entries
    // but leaves its text open.
    EXPECT_EQ(menuTitles(*menu),
              (QStringList{u"Copy (off)"_s, menuTitles(*menu).at(1), u"-"_s, u"New Note from Selection (off)"_s,
                           u"Remind Me… (off)"_s}));
    // Called directly, past the disabled entry, it must still send nothing without a selection.
    view.captureSelectionToNotes();
    EXPECT_TRUE(capture.notes.isEmpty());

    // Eight cells in is the left edge of the "i" in "disk", which fills columns 7 to 10; should
    // truncation land in column 7, the word is the same.
    QTest::mouseDClick(&view, Qt::LeftButton, {},
                       QPoint(static_cast<int>(8 * view.painter().cellWidth()), view.painter().cellHeight() / 2));
    // Built anew, because the first menu was made while nothing was selected.
    menu.reset(view.createContextMenu());
    EXPECT_TRUE(menu->actions().at(0)->isEnabled());
    QMenu* remind = menu->actions().at(4)->menu();
    ASSERT_NE(remind, nullptr);
    EXPECT_EQ(menuTitles(*remind), (QStringList{u"In 1 Hour"_s, u"This Evening"_s, u"Tomorrow Morning"_s,
                                                 u"Next Week"_s, u"-"_s, u"Pick Time…"_s}));
    remind->actions().at(2)->trigger();
    menu->actions().at(3)->trigger();
    EXPECT_EQ(capture.notes, QStringList{u"disk"_s});
    ASSERT_EQ(capture.reminders.size(), 1);
    EXPECT_EQ(capture.reminders.first().second, ReminderPreset::tomorrowMorning);
    velk::SelectionCapture::setShared(nullptr);
}

TEST(VelkTerminalView, KeyPressesAreReportedAndOnlyTheShownTabTakesFocus)
{
    VelkTerminalView view;
    EXPECT_EQ(view.focusPolicy(), Qt::NoFocus);
    view.setSessionActive(true);
    EXPECT_EQ(view.focusPolicy(), Qt::StrongFocus);
    QSignalSpy input(&view, &VelkTerminalView::userInput);
    // A click is a press and a release, yet it must count as one input.
    QTest::keyClick(&view, Qt::Key_A);
    EXPECT_EQ(input.size(), 1);
    view.setSessionActive(false);
    EXPECT_EQ(view.focusPolicy(), Qt::NoFocus);
}

// A program on the terminal's pseudo-terminal asks for each colour twice, the query ended by BEL
// and then by ST, writes each answer to a file, one a line, then waits for a key and asks again.
TEST(VelkTerminalView, ColourQueriesAnswerTheLooksColoursAndFollowTheLook)
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(velk::stockWidgetPalette(velk::Appearance::dark));
    VelkTerminalView view;
    QTemporaryDir dir;
    const QString answers = dir.filePath(u"answers"_s);
    // Raw mode hands over answers byte by byte, without waiting for a line end and without echo.
    // The loop takes either terminator as the end of an answer, so a wrong one shows up in the
    // comparison and does not hang the program.
    const QString program = uR"py(
import os, sys, tty
tty.setraw(0)
def ask(query):
    os.write(1, query)
    reply = b""
    while not (reply.endswith(b"\a") or reply.endswith(b"\x1b\\")):
        reply += os.read(0, 1)
    return reply
for round in range(2):
    if round == 1:
        os.read(0, 1)
    replies = [ask(b"\x1b]" + query + end) for query in (b"4;1;?", b"10;?", b"11;?", b"12;?") for end in (b"\a", b"\x1b\\")]
    with open(sys.argv[1], "ab") as out:
        out.write(b"".join(reply + b"\n" for reply in replies))
)py"_s;
    ASSERT_TRUE(view.terminal().start(u"/usr/bin/python3"_s, {u"-c"_s, program, answers}, {}, u"/"_s));
    const auto lines = [&] {
        QFile file(answers);
        return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
    };
    // Four queries with two endings give eight lines, and the split adds an empty piece after the
    // last line feed: 9, then 17 after the second round.
    ASSERT_TRUE(waitUntil([&] { return lines().size() == 9; }));
    QApplication::setPalette(velk::stockWidgetPalette(velk::Appearance::light));
    // The new look reaches the view from the event loop; a query answered before would be the old one's.
    ASSERT_TRUE(waitUntil([&] { return velk::appearanceOf(view.palette()) == velk::Appearance::light; }));
    view.terminal().send("\r");
    ASSERT_TRUE(waitUntil([&] { return lines().size() == 17; }));

    // The answer must end the way its query did, BEL first and then ST, which is the order the
    // program asks in.
    const auto both = [](const QByteArray& answer) {
        return QList<QByteArray>{"\x1b]" + answer + "\x07", "\x1b]" + answer + "\x1b\\"};
    };
    // Colour parts are four hex digits, the 8-bit value written twice: cc becomes cccc.
    const QList<QByteArray> dark = both("4;1;rgb:cccc/6666/6666") + both("10;rgb:eded/ebeb/e8e8") +
                                   both("11;rgb:0202/0808/0505") + both("12;rgb:eded/ebeb/e8e8");
    const QList<QByteArray> light = both("4;1;rgb:c8c8/2828/2929") + both("10;rgb:1a1a/1a1a/1f1f") +
                                    both("11;rgb:f7f7/f7f7/f4f4") + both("12;rgb:1a1a/1a1a/1f1f");
    EXPECT_EQ(lines().mid(0, 8), dark);
    EXPECT_EQ(lines().mid(8, 8), light);
    QApplication::setPalette(before);
}
