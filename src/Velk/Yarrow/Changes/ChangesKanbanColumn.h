#pragma once

#include "ChangesCardList.h"

#include <VelkYarrow/ChangesColumns.h>

#include <QList>
#include <QWidget>

class QLabel;

namespace velk {

class ChangesPRCard;
class PinsStore;
class WindowSessionModel;

// One column of the kanban grid: its label with the number of its pull requests (none at zero), then
// their cards in a list at most 700 px high, and no taller than the room the grid has, that scrolls
// on its own, or its empty text in a dashed box. Only the cards on screen and near it are made, however long the column.
class ChangesKanbanColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 320;
    static constexpr int tallestList = 700;

    using Cards = ChangesCardList::Cards;

    ChangesKanbanColumn(const yarrow::ChangesColumnMeta& meta, PinsStore& pins, WindowSessionModel* window,
                        QWidget* parent = nullptr);

    yarrow::ChangesColumnKey key() const { return m_meta.key; }
    void setCards(Cards cards);
    // The count beside the label; empty for an empty column.
    QString countText() const;
    // The cards that exist now, in order.
    QList<ChangesPRCard*> builtCards() const { return m_list->builtCards(); }
    ChangesCardList& list() const { return *m_list; }
    qsizetype itemCount() const { return m_list->itemCount(); }
    // Where the dashed box around the empty text lies in the column; null while the column has cards.
    QRect emptyBox() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitListHeight();

    yarrow::ChangesColumnMeta m_meta;
    QLabel* m_count = nullptr;
    QWidget* m_emptyBox = nullptr;
    ChangesCardList* m_list = nullptr;
};

} // namespace velk
