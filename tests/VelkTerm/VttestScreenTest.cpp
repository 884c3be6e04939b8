// vttest's screens of menus 1 (cursor movements), 2 (screen features), 3 (VT100 character sets),
// 6 (terminal reports) and 8 (VT102 editing), replayed from what vttest wrote to an 80-column
// xterm, against the text xterm showed (fixtures/capture-vttest-in-xterm records both).
#include <VelkTerm/Emulator.h>

#include <QFile>
#include <QStringList>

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

QString withoutTrailingBlanks(QString row)
{
    while (row.endsWith(QLatin1Char(' ')))
        row.chop(1);
    return row;
}

} // namespace

TEST(VttestScreens, LookAsInXtermAtEightyColumns)
{
    QFile output(QStringLiteral(VELK_TERM_FIXTURES "/vttest/output.bytes"));
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    const QByteArray bytes = output.readAll();
    const std::vector<XtermScreen> screens = xtermScreens();
    ASSERT_GE(screens.size(), 40u);

    // On these vttest's 132-column passes the recording xterm widened its window anyway (cleared,
    // 132 columns), so its screens are not the 80-column ones to compare with.
    const QStringList widened{QStringLiteral("menu1-2"), QStringLiteral("menu1-3"), QStringLiteral("menu1-4"),
                              QStringLiteral("menu8-10"), QStringLiteral("menu8-11")};
    Emulator emulator(24, 80);
    qsizetype fed = 0;
    for (const XtermScreen& screen : screens) {
        emulator.feed(QByteArrayView(bytes).sliced(fed, screen.end - fed));
        fed = screen.end;
        if (widened.contains(screen.name))
            continue;
        const QStringList rows = emulator.visibleRows();
        for (int row = 0; row < 24; ++row) {
            // xterm's text of the DEC blank (0x5F) is a space; ours is a no-break space.
            const QString ours = withoutTrailingBlanks(QString(rows[row]).replace(QChar(0xA0), QLatin1Char(' ')));
            EXPECT_EQ(ours.toStdString(), screen.rows[row].toStdString())
                << screen.name.toStdString() << " row " << row;
        }
    }
}
