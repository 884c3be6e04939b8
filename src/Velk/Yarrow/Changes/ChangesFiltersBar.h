#pragma once

#include "ChangesFiltersPresenter.h"

#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QMenu;

namespace velk {

class ChangesFeaturePopover;
class FilterCapsuleButton;

// The line above the kanban grid that narrows the board: the repository menu (from two repositories
// on), the Features button with its popover, the contributor chips and the search field. Every
// control writes the model's filters at once; the search filters on each keystroke.
class ChangesFiltersBar : public QWidget {
    Q_OBJECT
public:
    explicit ChangesFiltersBar(ChangesModel& model, QWidget* parent = nullptr);

    ChangesFiltersPresenter& presenter() { return m_presenter; }
    FilterCapsuleButton* repositoryButton() const { return m_repository; }
    QMenu* repositoryMenu() const { return m_repositoryMenu; }
    FilterCapsuleButton& featuresButton() const { return *m_features; }
    ChangesFeaturePopover& featurePopover() const { return *m_popover; }
    QWidget& contributorRow() const { return *m_contributors; }
    FilterCapsuleButton* overflowButton() const { return m_overflow; }
    QMenu* overflowMenu() const { return m_overflowMenu; }
    QLineEdit& searchField() const { return *m_search; }
    // Reads everything again from the model.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The width the contributor row may take beside the bar's other controls.
    int contributorRoom() const;
    void followBoard();
    void refreshRepositories();
    void fillRepositoryMenu();
    void refreshContributors();
    void toggleFeaturePopover();

    ChangesModel& m_model;
    ChangesFiltersPresenter m_presenter;
    FilterCapsuleButton* m_repository = nullptr;
    QMenu* m_repositoryMenu = nullptr;
    FilterCapsuleButton* m_features = nullptr;
    ChangesFeaturePopover* m_popover = nullptr;
    QWidget* m_contributors = nullptr;
    QHBoxLayout* m_contributorLayout = nullptr;
    FilterCapsuleButton* m_overflow = nullptr;
    QMenu* m_overflowMenu = nullptr;
    QLineEdit* m_search = nullptr;
    // The contributor row as last made, to tell whether another width shows another number of chips.
    ChangesFiltersPresenter::ChipRowWidths m_chipWidths;
    qsizetype m_contributorCount = 0;
    qsizetype m_chipsShown = 0;
};

} // namespace velk
