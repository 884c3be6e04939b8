#include <VelkTerm/TerminalWidget.h>

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::term::TerminalWidget;

TEST(TerminalAccessible, ScreenReadersReadTheRowsOnDisplayAsATerminal)
{
    TerminalWidget widget;
    widget.resize(400, 300);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    for (int i = 0; i < 40; ++i)
        widget.emulator().feed(QByteArray("old line ").append(QByteArray::number(i)).append("\r\n"));
    widget.emulator().feed("\x1b[H\x1b[2J\x1b]2;build log\x07" "first \xe4\xb8\xad\xe6\x96\x87 row\r\n$ make");

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Terminal);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"build log"_s);
    // A name the application gives the terminal (its tab's) goes before the program's title.
    widget.setAccessibleName(u"Deploy"_s);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Deploy"_s);
    widget.setAccessibleName(QString());
    EXPECT_EQ(accessible->text(QAccessible::Name), u"build log"_s);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);

    const QString all = text->text(0, text->characterCount());
    EXPECT_TRUE(all.startsWith(u"first \u4e2d\u6587 row\n$ make"_s)) << all.toStdString();
    EXPECT_FALSE(all.contains(u"old line"_s));
    // The caret is where the shell's cursor is: after "$ make" on the second row.
    EXPECT_EQ(text->cursorPosition(), u"first \u4e2d\u6587 row\n$ make"_s.size());
    // A wide character is one character of text over two cells: "row" starts at cell 11.
    const int rowOffset = static_cast<int>(all.indexOf(u"row"_s));
    const QRect rowRect = text->characterRect(rowOffset);
    EXPECT_EQ(widget.mapFromGlobal(rowRect.topLeft()).x(), static_cast<int>(11 * widget.painter().cellWidth()));
    EXPECT_EQ(text->offsetAtPoint(rowRect.center()), rowOffset);

    // Scrolled back, the text is what the view shows.
    widget.scrollLines(3);
    EXPECT_TRUE(text->text(0, text->characterCount()).startsWith(u"old line"_s));
}
