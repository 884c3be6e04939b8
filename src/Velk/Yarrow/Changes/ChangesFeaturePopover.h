#pragma once

#include <QFrame>

class QVBoxLayout;

namespace velk {

class ChangesFiltersPresenter;

// The feature-tag filter under the Features button: one checkbox per tag of the app, and "Clear"
// while any is selected. A click outside closes it; a click on its button then only closes it.
class ChangesFeaturePopover : public QFrame {
    Q_OBJECT
public:
    ChangesFeaturePopover(ChangesFiltersPresenter& presenter, QWidget* parent = nullptr);

    // Fills the popover from the presenter and shows it under `anchor`.
    void showUnder(const QWidget& anchor);
    void refresh();

private:
    ChangesFiltersPresenter& m_presenter;
    QVBoxLayout* m_layout = nullptr;
};

} // namespace velk
