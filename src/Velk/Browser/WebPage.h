#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <functional>

class QColor;
class QTimer;

namespace velk {

// The page behind every browser pane, tab and diagram. The web engine lives in a library loaded
// at the first page (see WebEngine), so the application sees its pages only through this. Pages
// may not open dialogs, windows or file choosers of their own, and only web schemes load: a link
// to any other scheme is dropped instead of being handed to a desktop program. Keeps the last error
// the page's console reported, which is how a script that does not parse tells its reason. GUI
// thread.
class WebPage : public QObject {
    Q_OBJECT

public:
    // Why the page has nothing to read, to draw or to run a script in: the process that drew it ended
    // (a crash, out of memory, killed), its load did not finish in time and was given up, or it left a
    // script unanswered for as long as a request waits (a script of its own that never yields). The
    // next load clears it; a page that answers again is no longer taken as not answering.
    enum class Halt { none, rendererEnded, loadTimedOut, notAnswering };

    explicit WebPage(QObject* parent = nullptr);
    ~WebPage() override;

    Halt halt() const { return m_halt; }
    // A load was asked for and the engine has not said yet that it began: the document on show is
    // still the one it replaces.
    bool loadAsked() const { return m_loadAsked; }
    // The address whose load was given up, which Reload loads; empty unless a load was.
    QUrl timedOutURL() const { return m_timedOutURL; }
    // The address of the load begun last, which the engine reports as the page's only once the
    // server has sent the document.
    QUrl loadingURL() const { return m_loadingURL; }

    // How long a load may run before it fails; every page in the process takes the same.
    static std::chrono::milliseconds loadTimeout();
    static void setLoadTimeout(std::chrono::milliseconds timeout);
    // How long a request waits for the page to answer a script before the page counts as not
    // answering; every page in the process takes the same.
    static std::chrono::milliseconds answerTimeout();
    static void setAnswerTimeout(std::chrono::milliseconds timeout);

    // Counts the loads begun and the renderers: a script asked before the count changed was asked of
    // a document that may have gone since, whose silence says nothing of the page now shown.
    quint64 documentGeneration() const { return m_documentGeneration; }
    // A script asked while `generation` was current went unanswered past its wait, or the page
    // answered a script after all: the page is taken as not answering until it answers again, the
    // next load, or a new renderer.
    void noteScriptUnanswered(quint64 generation);
    void noteScriptAnswered();

    virtual void load(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual bool isLoading() const = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;

    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    // Whether the page has shown anything yet: a new page's history is empty until its first load.
    virtual bool hasHistory() const = 0;
    // The address of the history's current entry: the page to load again for a reload.
    virtual QUrl currentHistoryURL() const = 0;

    virtual double zoomFactor() const = 0;
    virtual void setBackgroundColor(const QColor& color) = 0;

    // Runs the script in the page's main world; `done`, when given, gets its value, an invalid one
    // when it failed, exactly once, also when the page goes first.
    virtual void runJavaScript(const QString& source, std::function<void(const QVariant&)> done = {}) = 0;

    // Counts the console errors seen so far; a script runner compares it before and after.
    quint64 consoleErrorCount() const { return m_consoleErrorCount; }
    QString lastConsoleError() const { return m_lastConsoleError; }

    static bool isLoadableScheme(const QString& scheme)
    {
        static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                                         QStringLiteral("about"), QStringLiteral("data"), QStringLiteral("blob")};
        return schemes.contains(scheme.toLower());
    }

Q_SIGNALS:
    void titleChanged();
    void urlChanged();
    void loadingChanged();
    // A load ended: with the engine's reason when it failed, which a stop is not.
    void loadFinished(bool succeeded, const QString& error);
    // The page has begun to go: the engine still answers scripts in flight after this, when nothing
    // of the page may be read any more.
    void closing();
    void haltChanged();
    // Another renderer took over the page (a document of another site, or a new one for a page that
    // did not answer): nothing asked of the old one will be answered.
    void rendererReplaced();

protected:
    // The engine reports the life of its loads and of its renderer through these.
    void loadBegan(const QUrl& url);
    void loadEnded();
    void rendererEnded();
    // A new load is asked for: whatever stopped the page before no longer holds.
    void clearHalt();
    // The page is drawn by another renderer from now on.
    void rendererChanged()
    {
        ++m_documentGeneration;
        Q_EMIT rendererReplaced();
    }
    void noteLoadAsked(const QUrl& url);
    // A move within the document (to an anchor) begins no load; it only changes the address.
    void addressChanged() { m_loadAsked = false; }

    void recordConsoleError(const QString& message)
    {
        ++m_consoleErrorCount;
        m_lastConsoleError = message;
    }

private:
    void giveUpLoad();
    void setHalt(Halt halt);

    Halt m_halt = Halt::none;
    QUrl m_loadingURL;
    QUrl m_timedOutURL;
    QTimer* m_loadTimer = nullptr;
    bool m_closing = false;
    bool m_loadAsked = false;
    quint64 m_documentGeneration = 0;
    quint64 m_consoleErrorCount = 0;
    QString m_lastConsoleError;
};

} // namespace velk
