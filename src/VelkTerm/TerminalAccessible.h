#pragma once

#include <QAccessibleWidget>

namespace velk::term {

class TerminalWidget;

// What screen readers see of a terminal: the role terminal, its title as the name, and the rows
// on display as read-only text with the caret at the emulator's cursor. Created by Qt's
// accessibility factory on demand; GUI thread.
class TerminalAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TerminalAccessible(TerminalWidget* widget);

    // Registers the factory; once per process is enough, more calls do nothing.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    struct Position {
        int row = 0;
        int column = 0;
    };

    TerminalWidget* terminal() const;
    // The visible rows joined by line breaks, as the text offsets count.
    QString visibleText() const;
    // The offset of a cell, and the cell of an offset; a wide character is one offset and two cells.
    int offsetOf(Position position) const;
    Position positionOf(int offset) const;
};

} // namespace velk::term
