#pragma once

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

namespace velk {

class BrowserSession;
class TerminalSession;
class WebPage;

// The web view of one terminal's right-hand pane, and what agents do with it: open and close the
// pane, load pages, wait for a page or an element, read the address, title and text, take a
// screenshot and run a script. A standalone tab's controller has no terminal. The view is made by
// the first page opened, on the shared profile or, for a private pane, on an off-the-record
// profile of its own that lives as long as that view. GUI thread.
class BrowserController : public QObject {
    Q_OBJECT

public:
    // Whether a script's text is the page's error or its value.
    struct Evaluation {
        bool isError = false;
        QString text;
        bool operator==(const Evaluation&) const = default;
    };

    // `session` is the terminal that owns the pane, or null for a standalone tab.
    explicit BrowserController(TerminalSession* session, QObject* parent = nullptr);
    ~BrowserController() override;

    TerminalSession* session() const;
    // Absent until the first page is opened and after close(). The pane's view places it in its layout
    // and hands it back (no parent) when it goes; the controller deletes it.
    QWidget* webView() const;
    WebPage* page() const;
    // Whether the current view's profile is the shared one.
    bool usesSharedProfile() const;
    // Why the current page can be neither read nor scripted: its renderer ended or its load was
    // given up. None without a view.
    std::optional<QString> haltReason() const;

    // Opens the pane (closing the other side pane) and loads `url`, in a new private view when
    // `fresh` asks for one and the pane is not private already. Where the web engine may not start,
    // the pane opens without a view.
    void open(const QUrl& url, bool fresh);
    // Opens the pane empty, without a view.
    void showPane();
    // The terminal's pane browser, made on first use and following this controller's view.
    void ensurePaneSession();
    void close();
    // Loads `url` in the current view, or opens the pane on the shared profile when there is none.
    void load(const QUrl& url);

    // How a wait for the page ended: the page was complete (and held the element asked for); the
    // wait ran out while the document the page is going to was still arriving, or had not begun to;
    // or it ended otherwise: the page halted, the view went, or the document had arrived and the wait
    // ran out on its parts (an image) or on the element.
    enum class PageWait { ready, documentUnfinished, ended };

    // Until the page is complete and, when given, `selector` matches, within the answer wait (30 s);
    // ends at once when the page halts, and at the end of the wait when the page has not answered
    // since, which leaves it not answering. Follows whatever view is current in each round.
    QCoro::Task<PageWait> waitForLoad(std::optional<QString> selector);
    QString currentURLString() const;
    // Each script the reads and evaluate() ask is given the answer wait; one the page leaves
    // unanswered reads as empty text, or fails, and leaves the page not answering.
    QCoro::Task<QString> pageTitle();
    QCoro::Task<QString> pageText();
    // The page as PNG, drawn at the pane's size also while the pane is out of sight (its terminal's
    // tab not selected); nothing without a view.
    QCoro::Task<std::optional<QByteArray>> screenshotPNG();
    // The JSON text of the expression's value, or its error.
    QCoro::Task<Evaluation> evaluate(QString js);

Q_SIGNALS:
    void webViewChanged();

private:
    void closeOtherPane();
    void replaceWebView(bool fresh);
    void dropWebView();
    QCoro::Task<QString> readText(QString script);
    QCoro::Task<std::optional<QByteArray>> offscreenScreenshot();

    QPointer<TerminalSession> m_session;
    QPointer<QWidget> m_webView;
    // The page the view shows, its child.
    QPointer<WebPage> m_page;
    bool m_privateProfile = false;
    QPointer<BrowserSession> m_paneSession;
    // The address last given to the view, which Qt reports only once the navigation has started.
    QUrl m_requestedURL;
};

} // namespace velk
