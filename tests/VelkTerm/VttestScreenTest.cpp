// vttest's screens of menus 1 (cursor movements), 2 (screen features), 3 (VT100 character sets),
// 6 (terminal reports) and 8 (VT102 editing), replayed from what vttest wrote to an xterm that
// follows vttest's switches between 80 and 132 columns, against the text xterm showed
// (fixtures/capture-vttest-in-xterm records both).
#include <VelkTerm/Emulator.h>

#include <QFile>
#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

using velk::term::Emulator;

namespace {

struct XtermScreen {
    QString name;
    qsizetype end = 0; // where the screen is complete in vttest's output
    QStringList rows;
};

std::vector<XtermScreen> xtermScreens()
{
    QFile file(QStringLiteral(VELK_TERM_FIXTURES "/vttest/screens.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    std::vector<XtermScreen> screens;
    for (qsizetype i = 0; i + 24 < lines.size(); ++i) {
        const QStringList header = lines[i].split(QLatin1Char(' '));
        if (header.size() != 4 || header[0] != QLatin1String("screen"))
            continue;
        screens.push_back({header[2], header[3].toLongLong(), lines.mid(i + 1, 24)});
        i += 24;
    }
    return screens;
}

// Where vttest asks for 132 columns (CSI ? 3 h) or 80 again (CSI ? 3 l), with the width asked for.
// xterm (allowed to) widens or narrows its window there, which also resets the scrolling region,
// clears the screen and homes the cursor, and vttest draws on that blank screen. Ours has no such
// mode (xterm too ignores it unless told otherwise, so programs do not rely on it): the replay does
// the same to ours at the same places.
std::vector<std::pair<qsizetype, int>> columnSwitches(const QByteArray& bytes)
{
    std::vector<std::pair<qsizetype, int>> switches;
    for (qsizetype at = bytes.indexOf("\x1b[?3"); at >= 0; at = bytes.indexOf("\x1b[?3", at + 1)) {
        const char final = at + 4 < bytes.size() ? bytes[at + 4] : '\0';
        if (final == 'h' || final == 'l')
            switches.emplace_back(at + 5, final == 'h' ? 132 : 80);
    }
    return switches;
}

QString withoutTrailingBlanks(QString row)
{
    while (row.endsWith(QLatin1Char(' ')))
        row.chop(1);
    return row;
}

} // namespace

TEST(VttestScreens, LookAsInXtermAtEightyAndHundredThirtyTwoColumns)
{
    QFile output(QStringLiteral(VELK_TERM_FIXTURES "/vttest/output.bytes"));
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    const QByteArray bytes = output.readAll();
    const std::vector<XtermScreen> screens = xtermScreens();
    ASSERT_GE(screens.size(), 40u);
    const std::vector<std::pair<qsizetype, int>> switches = columnSwitches(bytes);
    // Menu 1's frame and autowrap, menu 2's 132-column screens and menu 8's second pass.
    ASSERT_GE(std::count_if(switches.begin(), switches.end(), [](const auto& s) { return s.second == 132; }), 4);

    Emulator emulator(24, 80);
    qsizetype fed = 0;
    auto nextSwitch = switches.begin();
    for (const XtermScreen& screen : screens) {
        for (; nextSwitch != switches.end() && nextSwitch->first <= screen.end; ++nextSwitch) {
            emulator.feed(QByteArrayView(bytes).sliced(fed, nextSwitch->first - fed));
            fed = nextSwitch->first;
            emulator.resize(24, nextSwitch->second);
            emulator.feed("\x1b[r\x1b[2J\x1b[H");
        }
        emulator.feed(QByteArrayView(bytes).sliced(fed, screen.end - fed));
        fed = screen.end;
        const QStringList rows = emulator.visibleRows();
        for (int row = 0; row < 24; ++row) {
            // xterm's text of the DEC blank (0x5F) is a space; ours is a no-break space.
            const QString ours = withoutTrailingBlanks(QString(rows[row]).replace(QChar(0xA0), QLatin1Char(' ')));
            EXPECT_EQ(ours.toStdString(), screen.rows[row].toStdString())
                << screen.name.toStdString() << " (" << emulator.columns() << " columns) row " << row;
        }
    }
}
