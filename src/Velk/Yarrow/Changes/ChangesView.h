#pragma once

#include "ChangesBoardPresenter.h"
#include "ChangesViewSettingsSheet.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QGraphicsOpacityEffect;
class QLabel;
class QMenu;
class QPushButton;
class QStackedLayout;

namespace velk {

class ChangesFiltersBar;
class ChangesIconPill;
class ChangesKanbanGrid;
class ChangesViewSettingsSheet;
class EasedValue;
class EmptyKeyView;
class PinsStore;
class ProgressSpinner;
class WindowSessionModel;
class YarrowPreference;

// The Changes board: a header with the status text, the "Actions" menu and the refresh pill, then the
// placeholder, a spinner, the error banner, the empty board or the board (filters above the kanban
// grid), with a toast over the top. Made each time the window shows the board, with a new model
// whose first load starts at once.
class ChangesView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        YarrowPreference& preference;
        PinsStore& pins;
        // Opens the settings window on the tab stored as selected.
        std::function<void()> openSettings;
        // Tests move the clock and shorten the timers.
        ChangesModel::Timing timing = {};
        std::chrono::milliseconds toastTime = ChangesBoardPresenter::toastLifetime;
        std::chrono::milliseconds clockInterval = std::chrono::seconds(60);
    };

    // `window` may be absent (a board outside a window).
    ChangesView(Services services, WindowSessionModel* window, QWidget* parent = nullptr);
    ~ChangesView() override;

    ChangesModel& model() const { return *m_model; }
    ChangesBoardPresenter& presenter() const { return *m_presenter; }
    QLabel& statusLabel() const { return *m_status; }
    ChangesIconPill& refreshPill() const { return *m_refresh; }
    ChangesIconPill& actionsPill() const { return *m_actions; }
    QMenu& actionsMenu() const { return *m_actionsMenu; }
    QLabel& bannerLabel() const { return *m_bannerText; }
    QPushButton& retryButton() const { return *m_retry; }
    EmptyKeyView& placeholder() const { return *m_placeholder; }
    QLabel& toastLabel() const { return *m_toast; }
    // 0 while no toast shows, 1 when it is in place, between while it fades and slides.
    const EasedValue& toastPresence() const { return *m_toastPresence; }
    // Present while the board shows.
    ChangesFiltersBar* filtersBar() const { return m_filters; }
    ChangesKanbanGrid* grid() const { return m_grid; }
    QWidget* shownContent() const;
    // The open view-settings sheet, if any.
    ChangesViewSettingsSheet* settingsSheet() const { return m_sheet; }
    void openViewSettings();
    // Fills the "Actions" menu as it opens.
    void fillActionsMenu();
    // Reads everything again (the credentials may have changed meanwhile).
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showBoard();
    void placeToast();

    Services m_services;
    QPointer<WindowSessionModel> m_window;
    std::unique_ptr<ChangesModel> m_model;
    std::unique_ptr<ChangesBoardPresenter> m_presenter;
    QLabel* m_status = nullptr;
    ChangesIconPill* m_actions = nullptr;
    QMenu* m_actionsMenu = nullptr;
    ChangesIconPill* m_refresh = nullptr;
    QStackedLayout* m_content = nullptr;
    EmptyKeyView* m_placeholder = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_board = nullptr;
    QWidget* m_nothing = nullptr;
    ChangesFiltersBar* m_filters = nullptr;
    ChangesKanbanGrid* m_grid = nullptr;
    QLabel* m_toast = nullptr;
    QGraphicsOpacityEffect* m_toastOpacity = nullptr;
    EasedValue* m_toastPresence = nullptr;
    QPointer<ChangesViewSettingsSheet> m_sheet;
};

} // namespace velk
