/*
 * Shows icon names as a grid of cells and reports the one picked by click, Space or Enter through
 * a callback. Cell 0 stands for "No icon" and cell n for the name at n - 1, which painting,
 * picking, tooltips and screen reader nodes get through symbolAt(). Two positions are kept apart:
 * the current choice, set from outside by setSymbols(), and the keyboard's cell, moved by
 * focusCell(). Picking changes neither; the highlight moves when setSymbols() is called again.
 */
#include "SymbolGrid.h"

#include "SFSymbolPickerModel.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/NodeTreeAccessible.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int imageSide = 16;

} // namespace

SymbolGrid::SymbolGrid(std::function<void(const std::optional<QString>&)> onPick, QWidget* parent)
    : QWidget(parent)
    , m_onPick(std::move(onPick))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Reached with Tab; a click picks without moving the keyboard.
    setFocusPolicy(Qt::TabFocus);
    // Before the name, whose change has screen readers read the grid already.
    NodeTreeAccessible::install(*this, QAccessible::List);
    setAccessibleName(u"Icons"_s);
}

void SymbolGrid::setSymbols(QStringList shown, const std::optional<QString>& selected)
{
    // The names go in first, since both the highlighted cell and the height below are worked out
    // from them.
    m_shown = std::move(shown);
    m_current = SFSymbolPickerModel::currentCell(m_shown, selected);
    setFixedHeight(sizeHint().height());
    // Another search starts the keyboard on the choice again, or on the first cell.
    if (!hasFocus() || m_focused >= cellCount())
        m_focused = currentCell().value_or(0);
    NodeTreeAccessible::contentChanged(*this);
    update();
}

// The nodes are in cell order, so a node's index is its cell number, and `selected` marks the
// current choice rather than the keyboard's cell.
std::vector<AccessibleNode> SymbolGrid::accessibleNodes() const
{
    std::vector<AccessibleNode> cells;
    cells.reserve(size_t(cellCount()));
    for (int cell = 0; cell < cellCount(); ++cell) {
        AccessibleNode item;
        item.role = QAccessible::ListItem;
        item.text = SFSymbolPickerModel::spokenName(symbolAt(cell));
        item.selected = currentCell() == cell;
        cells.push_back(std::move(item));
    }
    return cells;
}

std::optional<QString> SymbolGrid::symbolAt(int cell) const
{
    // Out-of-range cells give the same empty result as "No icon", so callers have to reject a
    // missed hit before asking.
    if (cell <= 0 || cell > m_shown.size())
        return std::nullopt;
    return m_shown.at(cell - 1);
}

QSize SymbolGrid::sizeHint() const
{
    // Rounds up so a partly filled row counts: if there were 8 columns, 17 cells would take (17 +
    // 7) / 8 = 3 rows.
    const int rows = (cellCount() + columns - 1) / columns;
    return {columns * cellSide + (columns - 1) * spacing, 2 * verticalPadding + rows * cellSide + (rows - 1) * spacing};
}

QRect SymbolGrid::cellRect(int cell) const
{
    const int gridWidth = columns * cellSide + (columns - 1) * spacing;
    // Centres the grid in any extra width; in a widget narrower than the grid it starts at 0 and
    // is cut off on the right.
    const int left = std::max(0, (width() - gridWidth) / 2);
    return {left + (cell % columns) * (cellSide + spacing), verticalPadding + (cell / columns) * (cellSide + spacing),
            cellSide, cellSide};
}

int SymbolGrid::cellAt(QPoint point) const
{
    // Tests the same rectangles that are painted, so a point in the gap between cells hits nothing
    // and gives -1.
    for (int cell = 0; cell < cellCount(); ++cell)
        if (cellRect(cell).contains(point))
            return cell;
    return -1;
}

QImage SymbolGrid::image(const QString& name, const QColor& colour, qreal ratio)
{
    // The key holds everything that alters the rendered pixels, so a change of theme colour or a
    // move to a screen with another pixel ratio renders anew instead of reusing a wrong image.
    const QString key = name + u'|' + colour.name(QColor::HexArgb) + u'|' + QString::number(ratio);
    auto found = m_images.constFind(key);
    if (found == m_images.constEnd())
        found = m_images.insert(key, SymbolImage::render(name, QSize(imageSide, imageSide), colour, ratio));
    return *found;
}

void SymbolGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const qreal ratio = SymbolImage::targetPixelRatio(painter);
    const QColor highlight = withOpacity(Palette::accent().resolve(appearance), 0.25);
    for (int cell = 0; cell < cellCount(); ++cell) {
        const QRect frame = cellRect(cell);
        // Skips cells outside the area to repaint, which spares rendering icons that have not been
        // scrolled into view.
        if (!frame.intersects(event->rect()))
            continue;
        // m_current counts from -1 for "No icon", hence the shift by one against the cell number.
        const bool current = m_current && *m_current == cell - 1;
        if (current) {
            QPainterPath rounded;
            rounded.addRoundedRect(QRectF(frame), 4, 4);
            painter.fillPath(rounded, highlight);
        }
        if (hasFocus() && cell == m_focused) {
            QPainterPath ring;
            ring.addRoundedRect(QRectF(frame).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
            paintFocusRing(painter, ring, appearance);
        }
        const std::optional<QString> symbol = symbolAt(cell);
        const QColor colour = (symbol ? Palette::textPrimary() : Palette::textSecondary()).resolve(appearance);
        const QRectF imageFrame(QPointF(frame.center()) - QPointF(imageSide / 2.0 - 0.5, imageSide / 2.0 - 0.5),
                                QSizeF(imageSide, imageSide));
        painter.drawImage(imageFrame, image(symbol.value_or(u"circle.slash"_s), colour, ratio));
    }
}

bool SymbolGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int cell = cellAt(help->pos());
        if (cell < 0)
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), symbolAt(cell).value_or(u"No icon"_s), this, cellRect(cell));
        return true;
    }
    return QWidget::event(event);
}

void SymbolGrid::keyPressEvent(QKeyEvent* event)
{
    using Step = SFSymbolPickerModel::Step;
    const auto step = [&]() -> std::optional<Step> {
        switch (event->key()) {
        case Qt::Key_Left:
            return Step::left;
        case Qt::Key_Right:
            return Step::right;
        case Qt::Key_Up:
            return Step::up;
        case Qt::Key_Down:
            return Step::down;
        case Qt::Key_Home:
            return Step::first;
        case Qt::Key_End:
            return Step::last;
        default:
            return std::nullopt;
        }
    }();
    if (step) {
        // A step that would leave the grid returns the same cell, but the key is still consumed
        // and does not reach the parent.
        focusCell(SFSymbolPickerModel::steppedCell(m_focused, *step, cellCount(), columns));
        return;
    }
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_onPick)
            m_onPick(symbolAt(m_focused));
        return;
    }
    QWidget::keyPressEvent(event);
}

void SymbolGrid::focusCell(int cell)
{
    // Taken before m_focused changes, so the old cell is repainted without its ring as well as the
    // new one with it.
    const QRect before = cellRect(m_focused);
    m_focused = cell;
    NodeTreeAccessible::focusMoved(*this);
    update(before);
    update(cellRect(cell));
    Q_EMIT focusedCellMoved(cellRect(cell));
}

void SymbolGrid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The cell stays the same, but this announces it to screen readers, draws its ring and emits
    // its rectangle to listeners.
    focusCell(m_focused);
}

void SymbolGrid::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // The cell is remembered; only its ring goes, as painting checks hasFocus().
    update(cellRect(m_focused));
}

void SymbolGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Other buttons and gaps become -1 and are dropped below; passed to symbolAt() they would
    // count as picking "No icon".
    const int cell = event->button() == Qt::LeftButton ? cellAt(event->position().toPoint()) : -1;
    if (cell >= 0 && m_onPick)
        m_onPick(symbolAt(cell));
    QWidget::mouseReleaseEvent(event);
}

} // namespace velk
