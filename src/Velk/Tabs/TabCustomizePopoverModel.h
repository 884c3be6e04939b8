#pragma once

#include <VelkSync/TabTint.h>

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

namespace velk {

class DynamicColor;
class TerminalSession;

// One colour choice of the customization popover: "No colour" (no tint) or one of the tints.
struct TintSwatch {
    std::optional<sync::TabTint> tint;
    QString toolTip;
    bool selected = false;
};

// The decisions of a terminal tab's customization popover. The name is a draft, loaded when the
// popover opens and written to the session only on commit (Return, or the popover closing however
// it closes); colour and icon are written at once. The session files whatever changes under its
// folder itself. GUI thread.
class TabCustomizePopoverModel {
public:
    static constexpr QStringView noFolderWarning{u"This tab won't remember its settings — no working directory."};

    explicit TabCustomizePopoverModel(TerminalSession& session);

    // Loads the draft from the session's custom name; the popover calls it when it opens.
    void appear();
    const QString& draftName() const { return m_draftName; }
    void setDraftName(const QString& text) { m_draftName = text; }
    // The shell-set title, shown while the field is empty.
    QString placeholder() const;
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
    // Whether the "won't remember" line shows: the tab has no working folder to file things under.
    bool showsNoFolderWarning() const;

private:
    QPointer<TerminalSession> m_session;
    QString m_draftName;
};

} // namespace velk
