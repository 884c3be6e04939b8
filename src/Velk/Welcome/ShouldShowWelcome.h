#pragma once

#include <Velk/Detection/LLMPreferenceMode.h>

class QSettings;

namespace velk {

// Whether the window appearing now opens the welcome tab. Asked once per settings store: the first
// call marks it shown whatever it answers, so later windows and later runs never open the tab by
// themselves, and neither does an installation whose user already chose a detection backend.
bool shouldShowWelcome(QSettings& defaults, LLMPreferenceMode detectionMode);

} // namespace velk
