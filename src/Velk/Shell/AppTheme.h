#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace velk {

// The appearance the user chose for the whole application: `auto` follows the desktop, `light` and
// `dark` force one. Kept in the settings under "appTheme" as its raw value.
enum class AppTheme { auto_, light, dark };

// In the order they are offered to the user.
inline constexpr std::array allAppThemes{AppTheme::auto_, AppTheme::light, AppTheme::dark};

// The raw value: "auto", "light", "dark".
QString toString(AppTheme theme);
// Exact, case-sensitive match of the raw value.
std::optional<AppTheme> appThemeFromString(QStringView text);

// The theme in the settings; a missing value, one that is not text, or any other text is `auto_`.
AppTheme storedAppTheme();
void storeAppTheme(AppTheme theme);

// Makes the shared effective appearance follow `theme`. Callable from any thread; the change
// happens later on the GUI thread, in the order of the calls.
void applyAppTheme(AppTheme theme);

} // namespace velk
