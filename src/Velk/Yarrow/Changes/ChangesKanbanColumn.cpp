#include "ChangesKanbanColumn.h"

#include "ChangesLook.h"
#include "ChangesPRCard.h"

#include <Velk/Windows/WindowSessionModel.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace velk {

using changesLook::TextStyle;

namespace {

constexpr int batch = 12;
// Cards are added while the list is scrolled to within this distance of its end.
constexpr int buildAhead = 400;

} // namespace

ChangesKanbanColumn::ChangesKanbanColumn(const yarrow::ChangesColumnMeta& meta, PinsStore& pins,
                                         WindowSessionModel* window, QWidget* parent)
    : QWidget(parent)
    , m_meta(meta)
    , m_pins(pins)
    , m_window(window)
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

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(12);
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_list);
    layout->addWidget(m_scroll);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChangesKanbanColumn::buildMore);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        fitListHeight();
        buildMore();
    });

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
    setCards({});
}

void ChangesKanbanColumn::setCards(Cards cards)
{
    // A reload that brought nothing new, or the clock, only moves the ages: the cards, and the place
    // the user scrolled to, stay.
    if (!m_cards.isEmpty() && cards.items == m_content.items && cards.featureTags == m_content.featureTags
        && cards.showRepo == m_content.showRepo) {
        m_content.now = cards.now;
        for (ChangesPRCard* card : std::as_const(m_cards))
            card->setNow(cards.now);
        return;
    }
    m_content = std::move(cards);
    qDeleteAll(m_cards);
    m_cards.clear();
    m_count->setText(countText());
    m_count->setVisible(!m_content.items.isEmpty());
    m_emptyBox->setVisible(m_content.items.isEmpty());
    m_scroll->setVisible(!m_content.items.isEmpty());
    m_scroll->verticalScrollBar()->setValue(0);
    buildMore();
    fitListHeight();
}

QString ChangesKanbanColumn::countText() const
{
    return m_content.items.isEmpty() ? QString() : QString::number(m_content.items.size());
}

void ChangesKanbanColumn::buildMore()
{
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    if (m_cards.size() >= m_content.items.size())
        return;
    if (!m_cards.isEmpty() && bar->maximum() - bar->value() > buildAhead)
        return;
    const qsizetype end = std::min<qsizetype>(m_content.items.size(), m_cards.size() + batch);
    for (qsizetype index = m_cards.size(); index < end; ++index) {
        auto* card = new ChangesPRCard(m_content.items[index], m_content.featureTags, m_content.showRepo, m_content.now,
                                       m_pins, m_window, m_list);
        // Before the stretch that keeps the cards at the top.
        m_listLayout->insertWidget(m_listLayout->count() - 1, card);
        m_cards.append(card);
    }
}

void ChangesKanbanColumn::fitListHeight()
{
    // Measured at the column's own width: the viewport has none before the column is first laid out.
    const int contentHeight = m_listLayout->totalHeightForWidth(width);
    m_scroll->setFixedHeight(std::min(tallestList, std::max(contentHeight, 0)));
}

QRect ChangesKanbanColumn::emptyBox() const
{
    return m_emptyBox->isVisible() ? m_emptyBox->geometry() : QRect();
}

void ChangesKanbanColumn::paintEvent(QPaintEvent*)
{
    if (!m_emptyBox->isVisible())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(m_emptyBox->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QPen dashed(changesLook::colour(*this, Palette::separator()), 1);
    dashed.setDashPattern({4, 4});
    painter.setPen(dashed);
    painter.drawPath(box);
}

} // namespace velk
