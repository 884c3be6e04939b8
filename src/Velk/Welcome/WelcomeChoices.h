#pragma once

#include <VelkSync/TabTint.h>

#include <QUrl>

#include <optional>

namespace velk {

class WindowSessionModel;

// The choices the welcome pages apply the moment they are clicked, to the window showing the
// welcome tab and to the settings; other windows keep what they have.
namespace WelcomeChoices {

// Moves the window's tabs between the top strip and the sidebar and stores the layout for windows
// opened later.
void chooseLayout(WindowSessionModel& window, bool vertical);
// Colours the window, its chrome and every one of its tabs, and stores the colour for new tabs
// (none removes it).
void chooseTint(WindowSessionModel& window, std::optional<sync::TabTint> tint);
// The colour stored for new tabs; none when the setting is missing or names no colour.
std::optional<sync::TabTint> storedNewTabTint();
// The product's signup page from VELK_SIGNUP_URL, a setting of the installation; only a web
// address counts, so the button opens nothing else.
std::optional<QUrl> signupPageURL();

} // namespace WelcomeChoices
} // namespace velk
