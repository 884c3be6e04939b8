#pragma once

#include <Velk/Shell/AccessibleNode.h>

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace velk {

// The symbol picker's grid: the "No icon" cell, then one cell per shown symbol, in fixed columns.
// Cells are painted, not widgets, and only those in view, so a full grid costs no more than the
// part the scroll area shows. The keyboard reaches it with Tab: the arrows, Home and End move a
// focused cell, Space or Enter picks it. Screen readers read the grid as a list whose items are the
// cells, named in words, the chosen one selected, and hear the focused cell's name.
class SymbolGrid : public QWidget, public AccessibleNodeSource {
    Q_OBJECT

public:
    static constexpr int columns = 8;
    static constexpr int cellSide = 32;
    static constexpr int spacing = 4;
    static constexpr int verticalPadding = 2;

    explicit SymbolGrid(std::function<void(const std::optional<QString>&)> onPick, QWidget* parent = nullptr);

    void setSymbols(QStringList shown, const std::optional<QString>& selected);
    // The cell's name, or none for "No icon"; the index counts the "No icon" cell as 0.
    std::optional<QString> symbolAt(int cell) const;
    // The highlighted cell, counted as in symbolAt(); none when the choice is not shown.
    std::optional<int> currentCell() const { return m_current ? std::optional<int>(int(*m_current) + 1) : std::nullopt; }
    int cellCount() const { return int(m_shown.size()) + 1; }
    // The cell the keyboard is on, counted as in symbolAt().
    int focusedCell() const { return m_focused; }
    QRect cellRect(int cell) const;
    int cellAt(QPoint point) const;

    QSize sizeHint() const override;

    std::vector<AccessibleNode> accessibleNodes() const override;
    QRect accessibleNodeRect(int index) const override { return cellRect(index); }
    int focusedNode() const override { return m_focused; }

Q_SIGNALS:
    // The keyboard's cell moved to `frame`, which the scroll area around should bring into view.
    void focusedCellMoved(const QRect& frame);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QImage image(const QString& name, const QColor& colour, qreal ratio);
    void focusCell(int cell);

    std::function<void(const std::optional<QString>&)> m_onPick;
    QStringList m_shown;
    std::optional<qsizetype> m_current;
    int m_focused = 0;
    QHash<QString, QImage> m_images;
};

} // namespace velk
