/*
 * Lays the presenter's columns out in one horizontal row and fills them with cards. The
 * presenter's changed signal leads to rebuild, which keeps the column widgets while the keys and
 * their order stay the same, makes them all anew otherwise, and then hands each its cards.
 * m_columns matches the presenter's column list index by index. Show and hide events switch the
 * presenter on and off.
 */
#include "ChangesKanbanGrid.h"

#include "ChangesKanbanColumn.h"

#include <Velk/Windows/WindowSessionModel.h>

#include <QHBoxLayout>

namespace velk {

ChangesKanbanGrid::ChangesKanbanGrid(ChangesModel& model, PinsStore& pins, WindowSessionModel* window,
                                     std::chrono::milliseconds clockInterval, QWidget* parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_pins(pins)
    , m_window(window)
    , m_presenter(model, clockInterval)
{
    setFrameShape(QFrame::NoFrame);
    // Tab goes through the cards' controls, each brought into view; the row itself is no stop.
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(24, 0, 24, 24);
    m_rowLayout->setSpacing(16);
    // This stretch stays the last item of the row and takes the spare width, so the columns keep
    // to the left.
    m_rowLayout->addStretch(1);
    setWidget(m_row);
    connect(&m_presenter, &ChangesGridPresenter::changed, this, &ChangesKanbanGrid::rebuild);
    rebuild();
}

void ChangesKanbanGrid::rebuild()
{
    const QList<ChangesGridPresenter::Column> columns = m_presenter.columns();
    // Compares position by position, so the same columns in another order also count as a change.
    bool sameKeys = columns.size() == m_columns.size();
    for (qsizetype index = 0; sameKeys && index < columns.size(); ++index)
        sameKeys = columns[index].meta.key == m_columns[index]->key();
    if (!sameKeys) {
        // Deleting a widget also takes it out of the row's layout, which leaves only the stretch.
        qDeleteAll(m_columns);
        m_columns.clear();
        for (const ChangesGridPresenter::Column& column : columns) {
            auto* widget = new ChangesKanbanColumn(column.meta, m_pins, m_window, m_row);
            // The board may be scrolled sideways away from the column the keyboard enters.
            connect(&widget->list(), &ChangesCardList::cardReachedByKeys, this,
                    [this, widget] { ensureWidgetVisible(widget, m_rowLayout->contentsMargins().left(), 0); });
            // Inserts before the trailing stretch: with the stretch alone the count is 1 and the
            // column goes to index 0, the next one to index 1.
            m_rowLayout->insertWidget(m_rowLayout->count() - 1, widget, 0, Qt::AlignTop);
            m_columns.append(widget);
        }
    }
    const QList<yarrow::YarrowFeatureTag> tags =
        m_model.envelope() ? m_model.envelope()->featureTags : QList<yarrow::YarrowFeatureTag>();
    // One reading of the clock serves every column, so all cards are dated from the same moment.
    const QDateTime now = m_model.now();
    // Cards exist only with a loaded board, and so with its product.
    const YarrowProduct product = m_model.loadedProduct().value_or(YarrowProduct{});
    for (qsizetype index = 0; index < columns.size(); ++index)
        m_columns[index]->setCards({product, columns[index].items, tags, columns[index].showRepo, now});
}

void ChangesKanbanGrid::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    m_presenter.setActive(true);
}

void ChangesKanbanGrid::hideEvent(QHideEvent* event)
{
    QScrollArea::hideEvent(event);
    m_presenter.setActive(false);
}

} // namespace velk
