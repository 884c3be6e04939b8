#pragma once

#include <Velk/Shell/Appearance.h>
#include <VelkSync/TabTint.h>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace velk {

class BrowserSession;

// Where browser chrome is drawn: a terminal's side pane (with its close button and private-store
// badge) or a standalone tab (with the new-tab button).
struct BrowserSurfaceContext {
    enum class Kind { Pane, Tab };
    Kind kind = Kind::Tab;
    // A pane's web view uses a non-persistent store.
    bool isFresh = false;

    static BrowserSurfaceContext pane(bool isFresh) { return {Kind::Pane, isFresh}; }
    static BrowserSurfaceContext tab() { return {Kind::Tab, false}; }
};

// What one browser surface shows, decided without widgets: the page or the start prompt, which
// toolbar items are there and enabled, and the address field's text and focus, which a page that
// navigates under the user's typing never overwrites. It loads a restored address the first time
// the surface is in front. Where the web engine may not start, it shows why instead of any page.
// GUI thread; changed() after anything shown changes.
class BrowserTabPresenter : public QObject {
    Q_OBJECT

public:
    // `Halted`: the page stopped or did not load, which the surface says in its place, with Reload.
    enum class Content { StartPrompt, Page, Filler, Unavailable, Halted };

    static constexpr auto placeholder = QLatin1StringView("Search or enter address");
    static constexpr auto backHelp = QLatin1StringView("Back");
    static constexpr auto forwardHelp = QLatin1StringView("Forward");
    static constexpr auto reloadHelp = QLatin1StringView("Reload");
    static constexpr auto stopHelp = QLatin1StringView("Stop");
    static constexpr auto newTabHelp = QLatin1StringView("New Browser Tab (Ctrl+Shift+B)");
    static constexpr auto freshBadgeText = QLatin1StringView("fresh");
    static constexpr QStringView freshBadgeHelp = u"This pane uses a non-persistent data store — cookies and storage "
                                                   u"are isolated and discarded when the pane closes.";
    static constexpr auto closeHelp = QLatin1StringView("Close browser pane");

    struct AddressColors {
        QColor fill;
        QColor border;
        bool operator==(const AddressColors&) const = default;
    };
    // Both address fields take the window's tint, stronger while focused; without a tint an
    // unfocused field has no visible border.
    static AddressColors addressColors(std::optional<sync::TabTint> themeTint, bool focused, Appearance appearance);

    // The toolbar field's width for text of a measured width: 24 of padding, within 140 to 480.
    // Where the toolbar has less room the field gives way, down to the narrowest width.
    static double addressFieldWidth(double measuredTextWidth);
    static constexpr int narrowestAddressField = 64;

    // Starts with the session's address in the field and loads it when `isActive`.
    BrowserTabPresenter(BrowserSession& session, BrowserSurfaceContext context, bool isActive,
                        QObject* parent = nullptr);

    BrowserSurfaceContext context() const { return m_context; }
    // A pane that turns private keeps its typed text.
    void setContext(BrowserSurfaceContext context);
    bool isActive() const { return m_isActive; }
    void setActive(bool active);

    Content content() const;
    // Why no page can be shown; empty unless the content is unavailable.
    QString unavailableText() const { return m_refusal.value_or(QString()); }
    // What stopped the page and what it means; empty unless the content is halted.
    QString haltTitle() const;
    QString haltDetail() const;
    bool showsToolbar() const;
    bool showsToolbarAddressField() const;
    bool backEnabled() const;
    bool forwardEnabled() const;
    bool reloadEnabled() const;
    // While the page loads, however long its server keeps it waiting, the surface turns a spinner
    // and Reload becomes Stop.
    bool showsLoading() const;
    bool showsNewTabButton() const;
    bool showsFreshBadge() const;
    bool showsCloseButton() const;

    QString addressText() const { return m_addressText; }
    void setAddressText(const QString& text);
    // The text the toolbar field is measured by: the placeholder while empty.
    QString measuredAddressText() const;
    bool addressFocused() const { return m_addressFocused; }
    // The field took or lost focus through the user.
    void setAddressFocused(bool focused);
    // Return in an address field: navigates to the typed text and lets go of the focus, or, when the
    // address is refused, keeps the focus and says why until the text changes or a page loads.
    void submitAddress();
    QString addressRefusal() const { return m_addressRefusal; }

    void goBack();
    void goForward();
    void reload();
    // What the Reload button does: stops the load while one runs, else reloads.
    void reloadOrStop();

Q_SIGNALS:
    void changed();
    // The address field should take keyboard focus; the field reports back when it has it.
    void focusRequested();

private:
    void onURLChanged();
    void onLoadingChanged();
    void onFocusToken();
    void requestFocusLater();
    void requestPromptFocusLater();
    void loadIfNeeded();

    QPointer<BrowserSession> m_session;
    std::optional<QString> m_refusal;
    BrowserSurfaceContext m_context;
    bool m_isActive;
    QString m_addressText;
    QString m_addressRefusal;
    bool m_addressFocused = false;
    // The user changed the text since the field took the focus.
    bool m_typedWhileFocused = false;
    bool m_hadURL;
};

} // namespace velk
