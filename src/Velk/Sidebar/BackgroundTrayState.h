#pragma once

#include <QLatin1StringView>

namespace velk {

// The background tray's two application-wide flags, kept in the settings: whether its rows are
// hidden, and whether it has ever been shown with terminals in it. The very first time it has
// something to show it opens by itself, without animation; afterwards it stays as the user leaves it.
class BackgroundTrayState {
public:
    static constexpr QLatin1StringView collapsedKey{"velk.sidebar.backgroundTray.collapsed"};
    static constexpr QLatin1StringView everSeenKey{"velk.sidebar.backgroundTray.everSeen"};

    static bool collapsed();
    static bool everSeen();
    static void toggle();
    // Called when the tray comes on screen and whenever its count changes there. True when this
    // call opened it for the first time.
    static bool reveal(int sessionCount);
};

} // namespace velk
