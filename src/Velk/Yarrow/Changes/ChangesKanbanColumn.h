#pragma once

#include <VelkYarrow/ChangesColumns.h>
#include <VelkYarrow/YarrowChangesRecords.h>

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace velk {

class ChangesPRCard;
class PinsStore;
class WindowSessionModel;

// One column of the kanban grid: its label with the number of its pull requests (none at zero), then
// their cards in a list at most 700 px high that scrolls on its own, or its empty text in a dashed
// box. Cards are made as the list scrolls towards them, a batch at a time, so a long column costs
// only what is on screen.
class ChangesKanbanColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 320;
    static constexpr int tallestList = 700;

    struct Cards {
        QList<yarrow::YarrowPullRequest> items;
        QList<yarrow::YarrowFeatureTag> featureTags;
        bool showRepo = true;
        QDateTime now;
    };

    ChangesKanbanColumn(const yarrow::ChangesColumnMeta& meta, PinsStore& pins, WindowSessionModel* window,
                        QWidget* parent = nullptr);

    yarrow::ChangesColumnKey key() const { return m_meta.key; }
    void setCards(Cards cards);
    // The count beside the label; empty for an empty column.
    QString countText() const;
    // The cards made so far, in order.
    QList<ChangesPRCard*> builtCards() const { return m_cards; }
    qsizetype itemCount() const { return m_content.items.size(); }
    // Where the dashed box around the empty text lies in the column; null while the column has cards.
    QRect emptyBox() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildMore();
    void fitListHeight();

    yarrow::ChangesColumnMeta m_meta;
    PinsStore& m_pins;
    QPointer<WindowSessionModel> m_window;
    Cards m_content;
    QLabel* m_count = nullptr;
    QWidget* m_emptyBox = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<ChangesPRCard*> m_cards;
};

} // namespace velk
