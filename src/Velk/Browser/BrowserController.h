#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

namespace velk {

class BrowserSession;
class TerminalSession;

// The browser of a terminal's right pane or of a standalone tab. Until the web view lands it
// remembers the page it was asked to show. GUI thread.
class BrowserController : public QObject {
    Q_OBJECT

public:
    // `session` is the terminal that owns the pane, or null for a standalone tab.
    explicit BrowserController(TerminalSession* session, QObject* parent = nullptr);

    TerminalSession* session() const { return m_session; }
    const QUrl& url() const { return m_url; }

    void load(const QUrl& url);
    // Drops the page; a pane's terminal forgets its browser.
    void close();

    // The browser session of a terminal's pane, made on first use (fresh identifier, "New Tab",
    // following this controller) and set as the terminal's pane browser. Owned by the controller.
    BrowserSession* ensurePaneSession();

Q_SIGNALS:
    void urlChanged(const QUrl& url);

private:
    QPointer<TerminalSession> m_session;
    QPointer<BrowserSession> m_paneSession;
    QUrl m_url;
};

} // namespace velk
