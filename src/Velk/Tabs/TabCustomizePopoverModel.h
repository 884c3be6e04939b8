#pragma once

#include <VelkSync/TabTint.h>

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>
#include <variant>

namespace velk {

class BrowserSession;
class TerminalSession;

// One colour choice of the customization popover: "No colour" (no tint) or one of the tints.
struct TintSwatch {
    std::optional<sync::TabTint> tint;
    QString toolTip;
    bool selected = false;
};

// The decisions of a tab's customization popover, for a terminal or a browser tab alike. The name
// is a draft, loaded when the popover opens and written to the tab only on commit (Return, the
// clear button, or the popover closing however it closes); colour and icon are written at once.
// The session store saves what the tab takes. GUI thread.
class TabCustomizePopoverModel {
public:
    static constexpr QStringView noFolderWarning{u"This tab won't remember its settings — no working directory."};
    // What screen readers call the popover.
    static constexpr QStringView title{u"Customize Tab"};

    explicit TabCustomizePopoverModel(TerminalSession& session);
    explicit TabCustomizePopoverModel(BrowserSession& session);

    // Loads the draft from the tab's custom name; the popover calls it when it opens.
    void loadDraft();
    const QString& draftName() const { return m_draftName; }
    void setDraftName(const QString& text) { m_draftName = text; }
    // The title the tab shows without a name of its own (the shell-set or the page title), shown
    // while the field is empty.
    QString placeholder() const;
    // The help of the button that clears the name, saying which title comes back.
    QString clearHelp() const;
    bool showsClearButton() const { return !m_draftName.isEmpty(); }
    // The draft without surrounding blanks; only blanks, or nothing, clears the custom name.
    void commitName();
    // Empties the draft and clears the custom name at once.
    void clearName();

    // "No colour" first, then every tint in order; exactly one is selected.
    QList<TintSwatch> swatches() const;
    void pickTint(std::optional<sync::TabTint> tint);
    std::optional<QString> iconSymbolName() const;
    void pickIcon(const std::optional<QString>& symbolName);
    // Clears name, colour and icon, and empties the draft, so closing keeps no name either.
    void resetToDefault();
    // Whether the "won't remember" line shows: a terminal with no working folder to file things
    // under. A browser tab's settings are kept with the window, so it never warns.
    bool showsNoFolderWarning() const;

private:
    // Calls `action` with the tab's session while it lives.
    template <class Action>
    void withSession(Action action) const;
    // What `getter` reads of the tab's session, or `gone` once the session has ended.
    template <class Result, class Getter>
    Result read(Result gone, Getter getter) const;

    std::variant<QPointer<TerminalSession>, QPointer<BrowserSession>> m_session;
    QString m_draftName;
};

} // namespace velk
