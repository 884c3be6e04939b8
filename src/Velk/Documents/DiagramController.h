#pragma once

#include <Velk/Sessions/TerminalSession.h>
#include <VelkDocuments/WatchGeneration.h>
#include <VelkSupport/Debouncer.h>
#include <VelkSupport/Expected.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

namespace velk {

namespace documents {
class FolderWatch;
}

class WebPage;

// The diagram pane of one terminal: a web view of the bundled diagram page, which draws diagram
// text given inline by an agent or read from a file that is followed through its folder. Texts
// given before the page has loaded wait for it, the newest replacing older ones. The session's
// diagram source is the public record of what the pane shows; only this controller writes it.
// Made on first use and kept for the terminal's life; close() empties it. GUI thread.
class DiagramController : public QObject {
    Q_OBJECT

public:
    static constexpr auto templateURL = QLatin1StringView("qrc:/diagram/diagram-template.html");

    explicit DiagramController(TerminalSession* session, QObject* parent = nullptr);
    ~DiagramController() override;

    TerminalSession* session() const { return m_session; }
    // Present from the first show or open until close. The pane places it in its layout and hands
    // it back (no parent) when it goes; the controller deletes it.
    QWidget* webView() const;
    // The page the view shows; null with the view.
    WebPage* page() const;
    // The text last drawn or read.
    const std::optional<QString>& currentDSL() const { return m_currentDSL; }
    // Why the diagram file could not be read; cleared by the next drawing and by close().
    const std::optional<QString>& renderError() const { return m_renderError; }
    bool isTemplateLoaded() const { return m_isTemplateLoaded; }
    // The process that drew the page ended; the next drawing, or reload(), starts a new one.
    bool pageStopped() const;

    // Draws diagram text sent inline.
    void show(const QString& dsl);
    // Draws the diagram file at `fileURL` (which need not exist yet) and follows it.
    void open(const QUrl& fileURL);
    void close();
    // Shows the diagram file selected in the file manager, when the pane shows a file that exists.
    // Returns before the file has been looked at.
    void revealInFinder();
    // Hands the text to the page, or keeps it until the page has loaded (loading it again when it
    // stopped).
    void render(const QString& dsl);
    // Loads the page again and draws the current text on it.
    void reload();

Q_SIGNALS:
    void webViewChanged();
    void currentDSLChanged();
    void renderErrorChanged();
    void templateLoadedChanged();
    void pageStoppedChanged();

private:
    void closeOtherPanes();
    void stopWatching();
    void makeWebView();
    void loadTemplate();
    void templateFinished(bool succeeded, const QString& error);
    // Reads the file off the GUI thread, first starting the watch on its folder when `watch`.
    void loadFile(const QUrl& fileURL, bool watch);
    // Takes the watch opened for `generation`.
    void adoptWatch(quint64 generation, const QUrl& fileURL);
    void setCurrentDSL(const std::optional<QString>& dsl);
    void setRenderError(const std::optional<QString>& error);
    void setTemplateLoaded(bool loaded);
    void dropWebView();

    QPointer<TerminalSession> m_session;
    QPointer<QWidget> m_webView;
    QPointer<WebPage> m_page;
    std::optional<QString> m_currentDSL;
    std::optional<QString> m_renderError;
    bool m_isTemplateLoaded = false;
    QPointer<documents::FolderWatch> m_watch;
    Debouncer m_reloadDebouncer;
    // Moves with every new load and with stopWatching(): a read that finds it moved applies nothing.
    quint64 m_loadGeneration = 0;
    // Moves with every close, show and open: a watch that comes after it moved is dropped.
    documents::WatchGeneration m_watchGeneration;
    std::optional<QString> m_pendingDSL;
};

} // namespace velk
