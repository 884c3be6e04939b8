// The same program output through our emulator and through libvterm, compared cell by cell.
//
// Where libvterm is not right the streams avoid it, and the table in OracleFaults shows what we do
// instead (as xterm does):
//
// | libvterm 0.1.4 does                                  | xterm and we do                                  |
// |------------------------------------------------------|--------------------------------------------------|
// | Ctrl+letter-like keys sent as CSI <n>;5u             | C0 codes, as KeyEncoderTest's table shows        |
// | ESC[3J ignored                                       | the scroll-back is cleared                       |
// | APC, PM and SOS strings printed                      | consumed and dropped                             |
// | CSI s / CSI u ignored                                | save and restore the cursor                      |
// | 38:2::R:G:B read with the colour space as red        | the empty colour space skipped                   |
// | a UTF-8 character split across reads becomes U+FFFD  | the character, whatever the split                |
// | ESC 8 with nothing saved keeps a garbage pen         | the home position and the default style          |
// | C1 controls (U+0080..U+009F) drawn with width -1     | neither executed nor drawn: in UTF-8 only their  |
// |                                                      | 7-bit ESC forms are controls                     |
// | erased cells keep the whole pen (reverse, underline) | erased cells keep only the background colour     |
// | IL / DL leave the cursor's column alone              | the cursor goes to the left margin               |
// | DECSTBM with bottom not below top: full region, home | the sequence is ignored                          |
// | ICH / DCH ignored on rows outside the scroll region  | done on any row                                  |
// | CUU / CUD / CNL / CPL pass the region's margins      | stop at the margin the cursor is inside of       |
// | REP stops at the margin; REP with nothing can hang   | wraps like printing; nothing printed, nothing    |
// | the second half of an overwritten wide char is kept  | blanked                                          |
// | cursor on a wide char's first half at the margin     | cursor in the last column                        |
// | lines deleted at the top (DL) go to the scroll-back  | only lines scrolled off the screen               |
// | ?47 ignored; ?1047 clears on entering                | ?47 keeps the screen; ?1047 clears on leaving    |
// | ?1049l restores neither pen nor character sets       | both restored; one saved cursor for each screen  |
// | DEC line drawing y, z as U+2A7D/E, some symbols kept | ≤ ≥ and the VT100 symbols (·, π, blank)          |
// | the other half of a wide character erased or printed | blank with the background of the pen that erased |
// | over goes blank with the default background          | or printed (forgiven in the comparison)          |
// | the first half of a wide character whose second half | both halves blank (forgiven in the comparison)   |
// | is printed over, erased, cut by ICH / DCH or pushed  |                                                  |
// | off the row stays as a narrow character; DCH on the  |                                                  |
// | first half at a row's start leaves the second there  |                                                  |
// | a line feed, index or reverse index that scrolls,    | drop it: the next character goes in the last     |
// | ICH, DCH and ECH keep a pending wrap                 | column                                           |
// | a pending wrap still wraps after autowrap goes off;  | the wrap stays pending across ?7l and ?7h: the   |
// | without autowrap, a character printed where the      | next character goes in the last column, or wraps |
// | cursor already is in the last column leaves none     | once autowrap is back                            |
// | after a REP that ends next to the last column, the   | printed in the last column                       |
// | next character wraps at once                         |                                                  |
// | in insert mode, a wide character makes room for one  | room for both columns; REP inserts its copies    |
// | column only, and REP writes over what follows        |                                                  |
// | once G0 is designated ASCII (ESC ( B), a combining   | put on that character                            |
// | mark after a character in the last column is dropped |                                                  |
// | DECSCA protects only a wide character's first half,  | both halves protected: the character stays       |
// | and a selective erase blanks it through the second   |                                                  |
// | a pending wrap is dropped when the screen widens:    | it stays pending: the next character starts the  |
// | the next character goes on in the same row           | next row (see the sequence tests)                |
// | a cursor saved outside a shrinking screen is         | restored in the screen's last row or column (see |
// | restored outside it                                  | the sequence tests)                              |
#include "EscapeStreamGenerator.h"
#include "LibvtermScreen.h"
#include "ScreenSnapshot.h"

#include <VelkTerm/Emulator.h>

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using velk::term::Emulator;
using velk::term::testing::EscapeStreamGenerator;
using velk::term::testing::LibvtermScreen;
using velk::term::testing::ScreenSnapshot;
using velk::term::testing::SnapshotCell;
using velk::term::testing::StreamStep;

namespace {

QByteArray printable(const QByteArray& bytes)
{
    QByteArray text;
    for (char c : bytes) {
        if (c == '\x1b')
            text += "\\e";
        else if (static_cast<unsigned char>(c) < 0x20)
            text += QByteArray("^") + QByteArray(1, static_cast<char>(c + 0x40));
        else
            text += c;
    }
    return text;
}

// Puts right one thing libvterm does not do as xterm does: where half of a wide character is erased
// or printed over, libvterm leaves the other half blank with the default background, where xterm
// (and we) give it the background of the pen that erased or printed.
void takeWideSplitsAsInXterm(ScreenSnapshot& theirs, const ScreenSnapshot& ours)
{
    for (size_t i = 0; i < theirs.cells.size() && i < ours.cells.size(); ++i) {
        const SnapshotCell& mine = ours.cells[i];
        const SnapshotCell& other = theirs.cells[i];
        if (other.text == U" " && mine.text == U" " && other.background.isDefault() && !mine.background.isDefault())
            theirs.cells[i] = mine;
    }
}

} // namespace

TEST(EmulatorDifferential, GeneratedStreamsMatchLibvtermCellByCell)
{
    struct Size {
        int rows;
        int columns;
    };
    const Size sizes[] = {{24, 80}, {10, 33}, {4, 12}, {2, 7}};
    // Kept from one comparison to the next, so that taking a snapshot reuses the last one's memory.
    ScreenSnapshot mine;
    ScreenSnapshot other;
    for (quint32 seed = 1; seed <= 300; ++seed) {
        const Size size = sizes[seed % std::size(sizes)];
        EscapeStreamGenerator generator(seed, size.rows, size.columns);
        Emulator ours(size.rows, size.columns);
        LibvtermScreen theirs(size.rows, size.columns);
        QByteArray recent;
        QByteArray batch;
        for (int step = 1; step <= 400; ++step) {
            const QByteArray piece = generator.piece();
            recent = QByteArray(recent + piece).right(200);
            ours.feed(piece);
            // libvterm gets the pieces in batches: where a write ends changes what it shows.
            batch += piece;
            if (step % 8 != 0)
                continue;
            theirs.feed(batch);
            batch.clear();
            mine = ScreenSnapshot::of(ours);
            other = theirs.snapshot();
            takeWideSplitsAsInXterm(other, mine);
            const QString differences = mine.differencesFrom(other, false);
            ASSERT_TRUE(differences.isEmpty()) << "seed " << seed << " step " << step << " "
                                               << size.rows << "x" << size.columns << "\nlast bytes: "
                                               << printable(recent).constData() << "\n"
                                               << differences.toStdString();
        }
    }
}


TEST(EmulatorDifferential, GeneratedStreamsWithResizesNeverDependOnTheChunking)
{
    for (quint32 seed = 100; seed < 300; ++seed) {
        EscapeStreamGenerator generator(seed, 12, 40);
        const std::vector<StreamStep> session = generator.session(300, true);
        QRandomGenerator random(seed);
        Emulator whole(12, 40);
        Emulator chunked(12, 40);
        for (const StreamStep& step : session) {
            if (step.rows > 0) {
                whole.resize(step.rows, step.columns);
                chunked.resize(step.rows, step.columns);
                continue;
            }
            whole.feed(step.bytes);
            for (qsizetype offset = 0; offset < step.bytes.size();) {
                const qsizetype size = std::min<qsizetype>(step.bytes.size() - offset, 1 + random.bounded(6));
                chunked.feed(QByteArrayView(step.bytes).sliced(offset, size));
                offset += size;
            }
        }
        const QString differences = ScreenSnapshot::of(chunked).differencesFrom(ScreenSnapshot::of(whole));
        EXPECT_TRUE(differences.isEmpty()) << "seed " << seed << "\n" << differences.toStdString();
    }
}

// Faults found by comparing screens with other terminals, each shown here as xterm shows it and
// libvterm agrees: ours is fed the reads as given, libvterm each run of reads between two resizes
// at once (it does not join a character split across reads).
TEST(EmulatorDifferential, KnownStreamsMatchLibvtermCellByCell)
{
    struct Case {
        const char* name;
        std::vector<StreamStep> steps;
    };
    const Case cases[] = {
        {"a character split across reads after a rejected sequence", {{"a\xed caf\xc3"}, {"\xa9!"}}},
        {"a two-byte character split after a rejected four-byte lead", {{"\xf4!\xc3"}, {"\xa9"}}},
        {"selective erases spare protected characters",
         {{"ab\x1b[1\"qcd\x1b[2\"qef\r\n\x1b[1\"qgh\x1b[\"qij\r\nkl\x1b[1\"qmn"},
          {"\x1b[1;2H\x1b[?K\x1b[2;4H\x1b[?1K\x1b[3;2H\x1b[?J"}}},
        {"a selective erase of the display", {{"\x1b[44mab\x1b[1\"qcd\x1b[0\"q\r\nef\x1b[42m\x1b[?2J"}}},
        {"plain erases ignore the protection", {{"\x1b[1\"qab\r\ncd\r\x1b[K\x1b[Hxy\x1b[J"}}},
        {"a reset of the renditions keeps the protection", {{"\x1b[1\"q\x1b[1;31mab\x1b[0mcd\r\x1b[?2K"}}},
        // The rows above the cursor's go into the scroll-back as the screen shrinks, blank or not,
        // and no more of them: the cursor's column is no text of its own.
        {"the cursor's column past the text is no text of its own",
         {{"a\r\nb\r\nc\r\nd\x1b[4;10H"}, {{}, 3, 8}, {"X"}}},
        {"a blank screen shrinks with the cursor kept at its column", {{"\x1b[4;10H"}, {{}, 2, 5}, {"X"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Emulator ours(4, 10);
        LibvtermScreen theirs(4, 10);
        QByteArray pending;
        for (const StreamStep& step : c.steps) {
            if (step.rows == 0) {
                ours.feed(step.bytes);
                pending += step.bytes;
                continue;
            }
            theirs.feed(std::exchange(pending, {}));
            ours.resize(step.rows, step.columns);
            theirs.resize(step.rows, step.columns);
        }
        theirs.feed(pending);
        const QString differences = ScreenSnapshot::of(ours).differencesFrom(theirs.snapshot());
        EXPECT_TRUE(differences.isEmpty()) << differences.toStdString();
    }
}

namespace {

QByteArray recording(const char* name)
{
    QFile file(QStringLiteral(VELK_TERM_FIXTURES "/sessions/%1.bytes").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// Real programs recorded on an 80x24 terminal by fixtures/record-sessions.
class RecordedSession : public testing::TestWithParam<const char*> {};

TEST_P(RecordedSession, MatchesLibvtermCellByCell)
{
    const QByteArray bytes = recording(GetParam());
    ASSERT_FALSE(bytes.isEmpty());
    Emulator ours(24, 80);
    LibvtermScreen theirs(24, 80);
    // Compared every few hundred bytes, cut just before an escape so libvterm never sees a
    // character split across writes.
    for (qsizetype offset = 0; offset < bytes.size();) {
        qsizetype end = bytes.indexOf('\x1b', offset + 300);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView piece = QByteArrayView(bytes).sliced(offset, end - offset);
        ours.feed(piece);
        theirs.feed(piece);
        offset = end;
        const QString differences = ScreenSnapshot::of(ours).differencesFrom(theirs.snapshot());
        ASSERT_TRUE(differences.isEmpty()) << "at byte " << offset << "\n" << differences.toStdString();
    }
}

TEST_P(RecordedSession, TheScreenNeverDependsOnHowTheOutputWasSplit)
{
    const QByteArray bytes = recording(GetParam());
    ASSERT_FALSE(bytes.isEmpty());
    Emulator whole(24, 80);
    whole.feed(bytes);
    const ScreenSnapshot expected = ScreenSnapshot::of(whole);
    QRandomGenerator random(qHash(QByteArray(GetParam())));
    for (int round = 0; round < 4; ++round) {
        // Reads of one byte, of a few, and of up to a few kilobytes, as a pty hands them out.
        const int largest = round == 0 ? 1 : round == 1 ? 8 : round == 2 ? 300 : 4096;
        Emulator chunked(24, 80);
        for (qsizetype offset = 0; offset < bytes.size();) {
            const qsizetype size = std::min<qsizetype>(bytes.size() - offset, 1 + random.bounded(largest));
            chunked.feed(QByteArrayView(bytes).sliced(offset, size));
            offset += size;
        }
        const QString differences = ScreenSnapshot::of(chunked).differencesFrom(expected);
        EXPECT_TRUE(differences.isEmpty()) << "reads of up to " << largest << " bytes\n" << differences.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, RecordedSession,
                         testing::Values("vim", "less", "git-log", "htop", "tmux", "python-traceback",
                                         "progress-bar", "man"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return QByteArray(info.param).replace('-', '_').toStdString();
                         });
