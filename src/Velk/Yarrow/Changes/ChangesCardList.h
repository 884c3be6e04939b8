#pragma once

#include "RowExtents.h"

#include <Velk/Yarrow/Connection/YarrowProduct.h>
#include <VelkYarrow/YarrowChangesRecords.h>

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QList>
#include <QPointer>

#include <map>

namespace velk {

class ChangesPRCard;
class PinsStore;
class WindowSessionModel;

// The cards of one kanban column in a list that scrolls on its own. Only the cards on screen and a
// screen's worth either side exist: the others are made as the list scrolls to them and dropped as
// it leaves them, so a column of thousands costs what a screen of cards costs. The scroll range
// covers every card from the start: a card not made yet counts with the mean height of those made,
// and a made card's own height replaces that guess, the card at the top staying where it was (or the
// last card at the bottom, when the list was scrolled to its end).
class ChangesCardList : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Cards {
        // The product the pull requests belong to, with the account they were loaded under.
        YarrowProduct product;
        QList<yarrow::YarrowPullRequest> items;
        QList<yarrow::YarrowFeatureTag> featureTags;
        bool showRepo = true;
        QDateTime now;
    };

    ChangesCardList(PinsStore& pins, WindowSessionModel* window, QWidget* parent = nullptr);

    void setCards(Cards cards);
    qsizetype itemCount() const { return m_content.items.size(); }
    // The cards that exist now, top to bottom.
    QList<ChangesPRCard*> builtCards() const;
    // The height of every card with the gaps between them, as far as it is known.
    int contentHeight() const { return m_extents.total(); }
    // As tall as the cards; it shrinks to a card's height where there is less room.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void contentHeightChanged(int height);
    // Tab or Shift+Tab put the keyboard on one of the cards, now in view in the list: whatever holds
    // the list brings it into view in turn.
    void cardReachedByKeys();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeCards();
    void showCardHolding(QWidget& focused);
    void placeCardsOnce();
    // Makes the cards from `first` to `last` that are missing and measures them; true when a height
    // changed.
    bool makeCards(qsizetype first, qsizetype last, int cardWidth);
    void updateRange();

    PinsStore& m_pins;
    QPointer<WindowSessionModel> m_window;
    Cards m_content;
    RowExtents m_extents;
    std::map<qsizetype, ChangesPRCard*> m_built;
    // The width the made cards were measured at.
    int m_measuredWidth = 0;
    int m_announcedHeight = -1;
    bool m_placing = false;
};

} // namespace velk
