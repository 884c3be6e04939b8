/*
 * Builds one kanban column from a header, a card list and a box with the empty text, and shows
 * either the list or the box, never both. The constructor creates all three and ends in the empty
 * state; after that, setCards hands new cards to the list and switches the visible part. The
 * list's height limit follows its content through fitListHeight, which both setCards and the
 * list's own height signal call. paintEvent draws the dashed frame around the box.
 */
#include "ChangesKanbanColumn.h"

#include "ChangesLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velk {

using changesLook::TextStyle;

ChangesKanbanColumn::ChangesKanbanColumn(const yarrow::ChangesColumnMeta& meta, PinsStore& pins,
                                         WindowSessionModel* window, QWidget* parent)
    : QWidget(parent)
    , m_meta(meta)
{
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(2, 0, 2, 0);
    header->setSpacing(6);
    auto* label = new QLabel(meta.label, this);
    label->setFont(changesLook::font(TextStyle::headline));
    changesLook::setTextColour(*label, Palette::textPrimary());
    header->addWidget(label, 0, Qt::AlignBaseline);
    m_count = new QLabel(this);
    m_count->setFont(changesLook::font(TextStyle::subheadline));
    changesLook::setTextColour(*m_count, Palette::textSecondary());
    header->addWidget(m_count, 0, Qt::AlignBaseline);
    header->addStretch(1);
    layout->addLayout(header);

    m_list = new ChangesCardList(pins, window, this);
    layout->addWidget(m_list);
    connect(m_list, &ChangesCardList::contentHeightChanged, this, &ChangesKanbanColumn::fitListHeight);

    // The room around the text comes from a layout of its own: a label's own contents margins are
    // reset to its frame's when it is first polished.
    m_emptyBox = new QWidget(this);
    auto* boxLayout = new QVBoxLayout(m_emptyBox);
    boxLayout->setContentsMargins(12, 24, 12, 24);
    auto* empty = new QLabel(meta.emptyText, m_emptyBox);
    QFont italic = changesLook::font(TextStyle::callout);
    italic.setItalic(true);
    empty->setFont(italic);
    changesLook::setTextColour(*empty, Palette::textSecondary());
    empty->setAlignment(Qt::AlignCenter);
    boxLayout->addWidget(empty);
    layout->addWidget(m_emptyBox);
    layout->addStretch(1);
    // Comes last because setCards uses the list, the count label and the box made above.
    setCards({});
}

void ChangesKanbanColumn::setCards(Cards cards)
{
    // Read before the move below, which may leave `cards` without its items.
    const bool empty = cards.items.isEmpty();
    m_list->setCards(std::move(cards));
    // countText asks the list for its count, so the list must have the new cards by now.
    m_count->setText(countText());
    m_count->setVisible(!empty);
    m_emptyBox->setVisible(empty);
    m_list->setVisible(!empty);
    fitListHeight();
}

QString ChangesKanbanColumn::countText() const
{
    return itemCount() == 0 ? QString() : QString::number(itemCount());
}

void ChangesKanbanColumn::fitListHeight()
{
    // At most as tall as the cards and the tallest list; less where the window has less room, so the
    // whole list, and its scroll bar, stay on screen.
    m_list->setMaximumHeight(std::min(tallestList, m_list->contentHeight()));
}

QRect ChangesKanbanColumn::emptyBox() const
{
    // isVisible is also false while a parent is hidden, so the rectangle is null then too.
    return m_emptyBox->isVisible() ? m_emptyBox->geometry() : QRect();
}

void ChangesKanbanColumn::paintEvent(QPaintEvent*)
{
    if (!m_emptyBox->isVisible())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset puts the centre of the 1 px line on pixel centres and keeps the whole
    // line inside the box.
    box.addRoundedRect(QRectF(m_emptyBox->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QPen dashed(changesLook::colour(*this, Palette::separator()), 1);
    dashed.setDashPattern({4, 4});
    painter.setPen(dashed);
    painter.drawPath(box);
}

} // namespace velk
