#include "TabCustomizePopoverModel.h"

#include <Velk/Sessions/TerminalSession.h>

using namespace Qt::StringLiterals;

namespace velk {

TabCustomizePopoverModel::TabCustomizePopoverModel(TerminalSession& session)
    : m_session(&session)
{
}

void TabCustomizePopoverModel::appear()
{
    m_draftName = m_session ? m_session->customTitle().value_or(QString()) : QString();
}

QString TabCustomizePopoverModel::placeholder() const
{
    return m_session ? m_session->title() : QString();
}

void TabCustomizePopoverModel::commitName()
{
    if (!m_session)
        return;
    const QString trimmed = m_draftName.trimmed();
    m_session->setCustomTitle(trimmed.isEmpty() ? std::nullopt : std::optional(trimmed));
}

void TabCustomizePopoverModel::clearName()
{
    m_draftName.clear();
    commitName();
}

QList<TintSwatch> TabCustomizePopoverModel::swatches() const
{
    const std::optional<sync::TabTint> current = m_session ? m_session->tintColorID() : std::nullopt;
    QList<TintSwatch> swatches{{std::nullopt, u"No colour"_s, !current}};
    for (sync::TabTint tint : sync::allTabTints)
        swatches.append({tint, sync::displayName(tint), current == tint});
    return swatches;
}

void TabCustomizePopoverModel::pickTint(std::optional<sync::TabTint> tint)
{
    if (m_session)
        m_session->setTintColorID(tint);
}

std::optional<QString> TabCustomizePopoverModel::iconSymbolName() const
{
    return m_session ? m_session->iconSymbolName() : std::nullopt;
}

void TabCustomizePopoverModel::pickIcon(const std::optional<QString>& symbolName)
{
    if (m_session)
        m_session->setIconSymbolName(symbolName);
}

void TabCustomizePopoverModel::resetToDefault()
{
    if (m_session) {
        m_session->setCustomTitle(std::nullopt);
        m_session->setTintColorID(std::nullopt);
        m_session->setIconSymbolName(std::nullopt);
    }
    m_draftName.clear();
}

bool TabCustomizePopoverModel::showsNoFolderWarning() const
{
    return m_session && m_session->workingDirectory().isEmpty();
}

} // namespace velk
