#pragma once

#include <Velk/Tabs/TabCustomizePopoverModel.h>

#include <QPointer>
#include <QString>

#include <optional>

namespace velk {

class BrowserSession;

// The decisions of a browser tab's customization popover. The name is a draft, loaded when the
// popover opens and written to the tab only on commit (Return, the clear button, or the popover
// closing however it closes); colour and icon are written at once. The session store saves what
// the tab takes. GUI thread.
class BrowserTabCustomizePopoverModel {
public:
    static constexpr auto clearHelp = QLatin1StringView("Clear and use the page title");

    explicit BrowserTabCustomizePopoverModel(BrowserSession& session);

    // Loads the draft from the tab's custom name; the popover calls it when it opens.
    void loadDraft();
    const QString& draftName() const { return m_draftName; }
    void setDraftName(const QString& text) { m_draftName = text; }
    // The page's title, shown while the field is empty.
    QString placeholder() const;
    bool showsClearButton() const { return !m_draftName.isEmpty(); }
    // The draft without surrounding blanks; only blanks, or nothing, clears the custom name.
    void commitName();
    // Empties the draft and clears the custom name at once.
    void clearName();

    // "No colour" first, then every tint in order; exactly one is selected.
    QList<TintSwatch> swatches() const;
    void setTint(std::optional<sync::TabTint> tint);
    std::optional<QString> iconSymbolName() const;
    void pickIcon(const std::optional<QString>& symbolName);
    // Clears name, colour and icon, and empties the draft, so closing keeps no name either.
    void resetToDefault();

private:
    QPointer<BrowserSession> m_session;
    QString m_draftName;
};

} // namespace velk
