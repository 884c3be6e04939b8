#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

namespace velk {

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

Q_SIGNALS:
    void urlChanged(const QUrl& url);

private:
    QPointer<TerminalSession> m_session;
    QUrl m_url;
};

} // namespace velk
