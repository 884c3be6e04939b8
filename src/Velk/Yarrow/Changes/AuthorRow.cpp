/*
 * Lays out an author's avatar and login side by side, once, in the constructor; showing a
 * different author takes a new row.
 */
#include "AuthorRow.h"

#include "AuthorAvatar.h"
#include "ChangesCardText.h"
#include "ChangesLook.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velk {

using changesLook::TextStyle;

AuthorRow::AuthorRow(const std::optional<QString>& login, const std::optional<QUrl>& avatarURL, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // With neither a login nor an address no avatar is added, so "Unknown" starts at the left edge
    // without the 6 px gap.
    if (ChangesCardText::avatarKind(login, avatarURL) != ChangesCardText::AvatarKind::none)
        layout->addWidget(new AuthorAvatar(login, avatarURL, this));
    m_login = new QLabel(ChangesCardText::authorText(login), this);
    m_login->setFont(changesLook::font(TextStyle::subheadline));
    changesLook::setTextColour(*m_login, Palette::textSecondary());
    layout->addWidget(m_login);
}

} // namespace velk
