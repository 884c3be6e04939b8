#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

namespace velk {

class BrowserSession;

// What the session store keeps per terminal: the context object of its subscriptions (deleting it
// ends them), its pending scan and agent re-check, the one-second throttle of screen-change scans,
// and the last values the subscriptions passed on, so repeats are dropped.
struct SessionWatch {
    std::unique_ptr<QObject> subscriptions = std::make_unique<QObject>();
    // Follows whichever pane browser the terminal has now.
    std::unique_ptr<QObject> paneSubscription;
    QPointer<BrowserSession> paneBrowser;
    QTimer scanTask;
    QTimer agentClearTask;
    QTimer screenChangeThrottle;
    bool screenChangePending = false;
    // The process tree the last scan saw; a different one next time means it has not settled.
    QStringList lastScannedTree;

    bool needsAttention = false;
    QString workingDirectory;
    std::optional<QString> paneURL;
    double paneWidth = 0;
};

} // namespace velk
