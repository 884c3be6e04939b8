#pragma once

#include <QWebEnginePage>

namespace velk {

// The page behind every browser pane and tab. Pages may not open dialogs, windows or file
// choosers of their own, and only web schemes load: a link to any other scheme is dropped
// instead of being handed to a desktop program. Keeps the last error the page's console
// reported, which is how a script that does not parse tells its reason. GUI thread.
class WebPage : public QWebEnginePage {
    Q_OBJECT

public:
    WebPage(QWebEngineProfile* profile, QObject* parent = nullptr);
    ~WebPage() override;

    // Counts the console errors seen so far; a script runner compares it before and after.
    quint64 consoleErrorCount() const { return m_consoleErrorCount; }
    QString lastConsoleError() const { return m_lastConsoleError; }

    static bool isLoadableScheme(const QString& scheme);

Q_SIGNALS:
    // The page has begun to go: QWebEnginePage's destructor still answers scripts in flight, when
    // nothing of this class may be read any more.
    void closing();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles, const QStringList& acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue, QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    quint64 m_consoleErrorCount = 0;
    QString m_lastConsoleError;
};

} // namespace velk
