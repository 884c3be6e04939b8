#pragma once

#include "ChangesModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <optional>

namespace velk {

class WindowSessionModel;

// What the Changes board screen shows and when it reloads, without widgets. The content area shows, in
// this order of precedence: the missing-credentials placeholder, a spinner while the first load runs,
// the error banner (also for a key refused elsewhere), the empty board, the board. The header's status text says the rate limit is
// exhausted, else what runs. The toast goes 4 s after its text last changed. The board loads when it
// opens (unforced), when the window comes back to it (unforced), when the selected app changes
// (forced), and once the app list of new credentials is there (forced), also when that list keeps the
// chosen product; until then the spinner stands for the board the old account had. The credentials
// are read afresh on every question. GUI thread.
class ChangesBoardPresenter : public QObject {
    Q_OBJECT
public:
    enum class Content { placeholder, spinner, banner, empty, board, nothing };

    static constexpr auto toastLifetime = std::chrono::seconds(4);

    // `window` may be absent; then only the app selection triggers later loads.
    ChangesBoardPresenter(ChangesModel& model, WindowSessionModel* window,
                          std::chrono::milliseconds toastTime = toastLifetime, QObject* parent = nullptr);

    ChangesModel& model() const { return m_model; }

    // The first, unforced load of a new screen.
    void start();
    // The forced reload of the refresh pill and of "Retry".
    void forceRefresh();

    bool credentialsPresent() const;
    Content content() const;
    std::optional<QString> statusText() const;
    // The error banner's sentence; empty without an error.
    QString bannerMessage() const;
    static QString bannerMessage(const ChangesModel::LoadError& error);
    bool refreshEnabled() const;
    bool actionsShown() const;
    bool actionsEnabled() const;
    // The repositories of the "Refresh Reviews" submenu: each once, sorted.
    QStringList menuRepositories() const;
    // "Re-Tag <repo> with AI" while a repository filter is set.
    std::optional<QString> retagTitle() const;
    void retagActiveRepository();

Q_SIGNALS:
    // Something the screen shows may read differently.
    void changed();

private:
    void restartToastTimer();
    void appsArrived();

    ChangesModel& m_model;
    QPointer<WindowSessionModel> m_window;
    QTimer m_toastTimer;
    // The credentials changed since the last load began: the next app list is the new account's.
    bool m_awaitingApps = false;
};

} // namespace velk
