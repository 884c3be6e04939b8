/*
 * Keeps the name as a draft apart from the tab, while colour and icon pass straight through to the
 * session. The session is held weakly: once it is gone, reads give empty values and writes do
 * nothing.
 */
#include "BrowserTabCustomizePopoverModel.h"

#include "BrowserSession.h"

using namespace Qt::StringLiterals;

namespace velk {

BrowserTabCustomizePopoverModel::BrowserTabCustomizePopoverModel(BrowserSession& session)
    : m_session(&session)
{
}

void BrowserTabCustomizePopoverModel::loadDraft()
{
    // A tab without a custom name gives an empty draft, which also hides the clear button.
    m_draftName = m_session ? m_session->customTitle().value_or(QString()) : QString();
}

QString BrowserTabCustomizePopoverModel::placeholder() const
{
    return m_session ? m_session->title() : QString();
}

void BrowserTabCustomizePopoverModel::commitName()
{
    if (!m_session)
        return;
    const QString trimmed = m_draftName.trimmed();
    // A draft of " Docs " is stored as "Docs", while one of three blanks trims to nothing and
    // removes the custom name.
    m_session->setCustomTitle(trimmed.isEmpty() ? std::nullopt : std::optional(trimmed));
}

void BrowserTabCustomizePopoverModel::clearName()
{
    m_draftName.clear();
    commitName();
}

QList<TintSwatch> BrowserTabCustomizePopoverModel::swatches() const
{
    const std::optional<sync::TabTint> current = m_session ? m_session->tintColorID() : std::nullopt;
    QList<TintSwatch> swatches{{std::nullopt, u"No colour"_s, !current}};
    // An empty optional equals no tint, so an uncoloured tab marks only the first entry and a
    // coloured one only its own.
    for (sync::TabTint tint : sync::allTabTints)
        swatches.append({tint, sync::displayName(tint), current == tint});
    return swatches;
}

void BrowserTabCustomizePopoverModel::setTint(std::optional<sync::TabTint> tint)
{
    if (m_session)
        m_session->setTintColorID(tint);
}

std::optional<QString> BrowserTabCustomizePopoverModel::iconSymbolName() const
{
    return m_session ? m_session->iconSymbolName() : std::nullopt;
}

void BrowserTabCustomizePopoverModel::pickIcon(const std::optional<QString>& symbolName)
{
    if (m_session)
        m_session->setIconSymbolName(symbolName);
}

void BrowserTabCustomizePopoverModel::resetToDefault()
{
    if (m_session) {
        m_session->setCustomTitle(std::nullopt);
        m_session->setTintColorID(std::nullopt);
        m_session->setIconSymbolName(std::nullopt);
    }
    m_draftName.clear();
}

} // namespace velk
