#pragma once

#include "ChangesGridPresenter.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

class QHBoxLayout;

namespace velk {

class ChangesKanbanColumn;
class PinsStore;
class WindowSessionModel;

// The board's columns side by side, 320 px each, in a row that scrolls sideways when the window is
// narrower. It redraws whenever the model's data, filters or settings change, or the grid's clock
// moves; the clock runs only while the grid is on screen.
class ChangesKanbanGrid : public QScrollArea {
    Q_OBJECT
public:
    ChangesKanbanGrid(ChangesModel& model, PinsStore& pins, WindowSessionModel* window,
                      std::chrono::milliseconds clockInterval = ChangesGridPresenter::clockInterval,
                      QWidget* parent = nullptr);

    ChangesGridPresenter& presenter() { return m_presenter; }
    QList<ChangesKanbanColumn*> columns() const { return m_columns; }
    // Redraws the columns from the presenter now.
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ChangesModel& m_model;
    PinsStore& m_pins;
    QPointer<WindowSessionModel> m_window;
    ChangesGridPresenter m_presenter;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QList<ChangesKanbanColumn*> m_columns;
};

} // namespace velk
