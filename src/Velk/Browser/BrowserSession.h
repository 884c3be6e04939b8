#pragma once

#include <VelkSync/TabTint.h>

#include "WebPage.h"

#include <QCoro/QCoroTask>

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

namespace velk {

class BrowserController;

// The state of one browser surface, a standalone tab or the pane beside a terminal, copied from
// the page behind it: title, address, loading and history flags, favicon and theme colour. A pane
// follows its controller's web view and loads through the controller; a standalone tab has a page
// of its own. Every copied value arrives on a later turn of the event loop, and each setter emits
// only on a real change. GUI thread.
class BrowserSession : public QObject {
    Q_OBJECT

public:
    BrowserSession(const QUuid& id, const QString& title, const std::optional<QString>& customTitle,
                   const std::optional<QUrl>& url, const std::optional<QString>& iconSymbolName,
                   std::optional<sync::TabTint> tintColorID, BrowserController* controller, QObject* parent = nullptr);
    ~BrowserSession() override;

    // A standalone tab titled "New Tab" with a controller of its own and no terminal. Its page is
    // made when it is first needed, and loads nothing until asked.
    static std::unique_ptr<BrowserSession> makeStandalone(const QUuid& id);

    QUuid id() const { return m_id; }
    BrowserController* controller() const { return m_controller; }
    bool isStandalone() const { return m_standalone; }
    // A standalone tab's page, made on first use; null for a pane, and where the web engine may not
    // start.
    WebPage* webPage();

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    std::optional<QString> customTitle() const { return m_customTitle; }
    void setCustomTitle(const std::optional<QString>& title);
    std::optional<QUrl> url() const { return m_url; }
    void setUrl(const std::optional<QUrl>& url);
    std::optional<QString> iconSymbolName() const { return m_iconSymbolName; }
    void setIconSymbolName(const std::optional<QString>& symbolName);
    std::optional<sync::TabTint> tintColorID() const { return m_tintColorID; }
    void setTintColorID(std::optional<sync::TabTint> tint);
    bool isLoading() const { return m_isLoading; }
    bool canGoBack() const { return m_canGoBack; }
    bool canGoForward() const { return m_canGoForward; }
    // Null when the page has none.
    QImage favicon() const { return m_favicon; }
    std::optional<QColor> pageThemeColor() const { return m_pageThemeColor; }
    int focusAddressToken() const { return m_focusAddressToken; }
    // Whether the page behind the surface halted (see WebPage), and the address given up on.
    WebPage::Halt halt() const { return m_halt; }
    QUrl timedOutURL() const { return m_timedOutURL; }
    // Asks the tab's toolbar to focus its address field.
    void requestAddressFocus();

    // The custom title, else a page title other than "New Tab", else the address's host, else "New Tab".
    QString displayTitle() const;

    // Loads typed text as an address (see TypedAddress). An address that could never load is
    // refused: nothing changes, and what is returned says why.
    std::optional<QString> navigate(const QString& text);
    void goBack();
    void goForward();
    // Loads the page again; a page that halted gets a new renderer, or its address asked for again.
    void reload();
    // Ends the load under way; what came of it stays.
    void stop();
    void loadCurrentURL();

    // A pane follows every view its controller publishes, starting with the current one.
    void followWebViewOf(BrowserController& controller);
    void bind(WebPage* page);

    // Fetches the page's favicon, then reads its theme colour, once the page has an address.
    void refreshFaviconAndThemeColor();

Q_SIGNALS:
    void titleChanged();
    void customTitleChanged();
    void urlChanged();
    void iconSymbolNameChanged();
    void tintColorIDChanged();
    void loadingChanged();
    void historyChanged();
    void faviconChanged();
    void pageThemeColorChanged();
    void focusAddressTokenChanged();
    void haltChanged();

private:
    // The tab's own page, or the pane's controller's.
    WebPage* shownPage();
    void trackWebPage(WebPage& page);
    void syncFromWebPage();
    void applyPaneURL(const QUrl& url);
    void setLoading(bool loading);
    void setHistory(bool canGoBack, bool canGoForward);
    void setFavicon(const QImage& favicon);
    void setPageThemeColor(const std::optional<QColor>& color);
    void setHalt(WebPage::Halt halt, const QUrl& timedOutURL);
    void clearDecoration();
    QCoro::Task<> refreshDecoration(QPointer<WebPage> page);
    QCoro::Task<> updateFavicon(QPointer<WebPage> page);
    QCoro::Task<> updateThemeColor(QPointer<WebPage> page);

    QUuid m_id;
    QString m_title;
    std::optional<QString> m_customTitle;
    std::optional<QUrl> m_url;
    bool m_isLoading = false;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    std::optional<QString> m_iconSymbolName;
    std::optional<sync::TabTint> m_tintColorID;
    QImage m_favicon;
    std::optional<QColor> m_pageThemeColor;
    int m_focusAddressToken = 0;
    WebPage::Halt m_halt = WebPage::Halt::none;
    QUrl m_timedOutURL;
    BrowserController* m_controller;
    bool m_standalone = false;
    QPointer<WebPage> m_webPage;
    // The connections to the bound view's page; deleting it ends them.
    std::unique_ptr<QObject> m_observations;
    std::unique_ptr<QObject> m_webViewSubscription;
};

} // namespace velk
