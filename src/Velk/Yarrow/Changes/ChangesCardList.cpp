#include "ChangesCardList.h"

#include "ChangesPRCard.h"

#include <Velk/Windows/WindowSessionModel.h>

#include <QFocusEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

namespace velk {

namespace {

constexpr int gap = 12;
// A card's height before any was measured: one line of title, the meta line and the footer.
constexpr int firstGuess = 110;
constexpr int wheelStep = 20;
// A few rounds settle the guesses near the screen; each round measures the cards it brought in.
constexpr int placingRounds = 4;

int measuredHeight(ChangesPRCard& card, int width)
{
    card.ensurePolished();
    const int height = card.heightForWidth(width);
    return height >= 0 ? height : card.sizeHint().height();
}

} // namespace

ChangesCardList::ChangesCardList(PinsStore& pins, WindowSessionModel* window, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_pins(pins)
    , m_window(window)
    , m_extents(gap, firstGuess)
{
    setFrameShape(QFrame::NoFrame);
    // Tab goes through the cards' controls; the list itself is no stop, so the card that Tab
    // reaches is brought into view, which makes the cards after it.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(wheelStep);
}

bool ChangesCardList::eventFilter(QObject* watched, QEvent* event)
{
    // Only the keyboard's own steps count: a window that comes to the front gives its first card the
    // keyboard, and a card that goes as the list scrolls hands it on, and neither moves the list.
    if (event->type() == QEvent::FocusIn && !m_placing) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            if (auto* widget = qobject_cast<QWidget*>(watched))
                showCardHolding(*widget);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void ChangesCardList::showCardHolding(QWidget& focused)
{
    for (const auto& [index, card] : m_built) {
        if (card != &focused && !card->isAncestorOf(&focused))
            continue;
        QScrollBar* bar = verticalScrollBar();
        const int top = m_extents.top(index);
        const int bottom = top + m_extents.height(index);
        if (top < bar->value())
            bar->setValue(top);
        else if (bottom > bar->value() + viewport()->height())
            bar->setValue(std::min(top, bottom - viewport()->height()));
        Q_EMIT cardReachedByKeys();
        return;
    }
}

void ChangesCardList::setCards(Cards cards)
{
    // A reload that brought nothing new, or the clock, only moves the ages: the cards, and the place
    // the user scrolled to, stay.
    if (!m_content.items.isEmpty() && cards.product == m_content.product && cards.items == m_content.items
        && cards.featureTags == m_content.featureTags && cards.showRepo == m_content.showRepo) {
        m_content.now = cards.now;
        for (const auto& [index, card] : m_built)
            card->setNow(cards.now);
        return;
    }
    m_content = std::move(cards);
    {
        const QScopedValueRollback placing(m_placing, true);
        for (const auto& [index, card] : m_built)
            delete card;
        m_built.clear();
        m_extents.reset(m_content.items.size());
        verticalScrollBar()->setValue(0);
    }
    placeCards();
}

QSize ChangesCardList::sizeHint() const
{
    return QSize(QAbstractScrollArea::sizeHint().width(), contentHeight());
}

QSize ChangesCardList::minimumSizeHint() const
{
    return QSize(QAbstractScrollArea::minimumSizeHint().width(), std::min(contentHeight(), firstGuess));
}

QList<ChangesPRCard*> ChangesCardList::builtCards() const
{
    QList<ChangesPRCard*> cards;
    for (const auto& [index, card] : m_built)
        cards.append(card);
    return cards;
}

void ChangesCardList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    placeCards();
}

void ChangesCardList::scrollContentsBy(int, int)
{
    placeCards();
}

bool ChangesCardList::makeCards(qsizetype first, qsizetype last, int cardWidth)
{
    bool changed = false;
    for (qsizetype index = first; index <= last && index < m_content.items.size(); ++index) {
        if (m_built.contains(index))
            continue;
        auto* card = new ChangesPRCard(m_content.product, m_content.items[index], m_content.featureTags,
                                       m_content.showRepo, m_content.now, m_pins, m_window, viewport());
        m_built.emplace(index, card);
        card->installEventFilter(this);
        for (QWidget* control : card->findChildren<QWidget*>())
            if (control->focusPolicy() & Qt::TabFocus)
                control->installEventFilter(this);
        const int height = measuredHeight(*card, cardWidth);
        changed = changed || !m_extents.isMeasured(index) || m_extents.height(index) != height;
        m_extents.setMeasured(index, height);
    }
    return changed;
}

void ChangesCardList::updateRange()
{
    QScrollBar* bar = verticalScrollBar();
    const int shown = viewport()->height();
    bar->setPageStep(std::max(shown, 1));
    bar->setRange(0, std::max(0, m_extents.total() - shown));
}

void ChangesCardList::placeCards()
{
    if (m_placing)
        return;
    {
        const QScopedValueRollback placing(m_placing, true);
        placeCardsOnce();
    }
    // Outside the placing: the column answers with a new height, whose resize places the cards again.
    if (m_extents.total() != m_announcedHeight) {
        m_announcedHeight = m_extents.total();
        updateGeometry();
        Q_EMIT contentHeightChanged(m_announcedHeight);
    }
}

void ChangesCardList::placeCardsOnce()
{
    QScrollBar* bar = verticalScrollBar();
    const int cardWidth = viewport()->width();
    const int shown = viewport()->height();

    // A new width wraps titles anew: the made cards are measured again.
    if (cardWidth != m_measuredWidth) {
        m_measuredWidth = cardWidth;
        for (const auto& [index, card] : m_built)
            m_extents.setMeasured(index, measuredHeight(*card, cardWidth));
    }

    qsizetype first = 0;
    qsizetype last = -1;
    updateRange();
    for (int round = 0; round < placingRounds && !m_content.items.isEmpty(); ++round) {
        const int value = bar->value();
        const bool atEnd = value > 0 && value >= bar->maximum();
        const qsizetype anchor = m_extents.indexAt(value);
        const int anchorOffset = value - m_extents.top(anchor);
        first = m_extents.indexAt(value - shown);
        last = m_extents.indexAt(value + 2 * shown);
        if (!makeCards(first, last, cardWidth))
            break;
        updateRange();
        bar->setValue(atEnd ? bar->maximum() : m_extents.top(anchor) + anchorOffset);
    }

    // The cards a screen and more away go; the rest take their places.
    for (auto it = m_built.begin(); it != m_built.end();) {
        if (it->first < first || it->first > last) {
            delete it->second;
            it = m_built.erase(it);
        } else {
            ++it;
        }
    }
    const int value = bar->value();
    for (const auto& [index, card] : m_built) {
        card->setGeometry(0, m_extents.top(index) - value, cardWidth, m_extents.height(index));
        card->show();
    }
}

} // namespace velk
