/*
 * Reads and writes one tab's custom name, colour and icon through a weak pointer to its session,
 * whichever of the two kinds it is. Reads go through read() and writes through withSession(), so
 * once the session is destroyed the getters give their fallback and the setters do nothing. Only
 * the name is buffered: loadDraft() has to run before the first commitName(), since committing an
 * empty draft clears the tab's custom name.
 */
#include "TabCustomizePopoverModel.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/TerminalSession.h>

using namespace Qt::StringLiterals;

namespace velk {

TabCustomizePopoverModel::TabCustomizePopoverModel(TerminalSession& session)
    : m_session(QPointer(&session))
{
}

TabCustomizePopoverModel::TabCustomizePopoverModel(BrowserSession& session)
    : m_session(QPointer(&session))
{
}

template <class Action>
void TabCustomizePopoverModel::withSession(Action action) const
{
    // The generic lambda is compiled for both session types, so every setter an action calls must
    // exist under the same name on each.
    std::visit([&](const auto& session) {
        if (session)
            action(*session);
    }, m_session);
}

template <class Result, class Getter>
Result TabCustomizePopoverModel::read(Result gone, Getter getter) const
{
    // std::visit needs one return type for both alternatives, so the getter's value is converted
    // to Result explicitly.
    return std::visit([&](const auto& session) { return session ? Result(getter(*session)) : gone; }, m_session);
}

void TabCustomizePopoverModel::loadDraft()
{
    // A tab without a custom name and an ended session both load as an empty draft.
    m_draftName = read(QString(), [](const auto& session) { return session.customTitle().value_or(QString()); });
}

QString TabCustomizePopoverModel::placeholder() const
{
    return read(QString(), [](const auto& session) { return session.title(); });
}

QString TabCustomizePopoverModel::clearHelp() const
{
    return std::holds_alternative<QPointer<TerminalSession>>(m_session) ? u"Clear and use the shell-set title"_s
                                                                         : u"Clear and use the page title"_s;
}

void TabCustomizePopoverModel::commitName()
{
    const QString trimmed = m_draftName.trimmed();
    // Only the stored name is trimmed: "  build " stores "build" and "   " stores none, while the
    // draft keeps its blanks.
    withSession([&](auto& session) { session.setCustomTitle(trimmed.isEmpty() ? std::nullopt : std::optional(trimmed)); });
}

void TabCustomizePopoverModel::clearName()
{
    m_draftName.clear();
    commitName();
}

QList<TintSwatch> TabCustomizePopoverModel::swatches() const
{
    const auto current =
        read(std::optional<sync::TabTint>(), [](const auto& session) { return session.tintColorID(); });
    // Without a tint, or with the session gone, `current` is empty: this entry is selected and no
    // comparison below matches.
    QList<TintSwatch> swatches{{std::nullopt, u"No colour"_s, !current}};
    for (sync::TabTint tint : sync::allTabTints)
        swatches.append({tint, sync::displayName(tint), current == tint});
    return swatches;
}

void TabCustomizePopoverModel::pickTint(std::optional<sync::TabTint> tint)
{
    withSession([&](auto& session) { session.setTintColorID(tint); });
}

std::optional<QString> TabCustomizePopoverModel::iconSymbolName() const
{
    return read(std::optional<QString>(), [](const auto& session) { return session.iconSymbolName(); });
}

void TabCustomizePopoverModel::pickIcon(const std::optional<QString>& symbolName)
{
    withSession([&](auto& session) { session.setIconSymbolName(symbolName); });
}

void TabCustomizePopoverModel::resetToDefault()
{
    withSession([](auto& session) {
        session.setCustomTitle(std::nullopt);
        session.setTintColorID(std::nullopt);
        session.setIconSymbolName(std::nullopt);
    });
    m_draftName.clear();
}

bool TabCustomizePopoverModel::showsNoFolderWarning() const
{
    // The pointer is null for a browser tab, and the QPointer behind it is null once the terminal
    // has ended; both are tested before the folder is read.
    const auto* terminal = std::get_if<QPointer<TerminalSession>>(&m_session);
    return terminal && *terminal && (*terminal)->workingDirectory().isEmpty();
}

} // namespace velk
