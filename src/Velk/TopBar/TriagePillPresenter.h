#pragma once

#include <QLatin1StringView>
#include <QString>

namespace velk {

// What the top bar's triage pill shows: the tray (filled while the window shows triage), the
// number of the window's terminals that need the user (no badge at 0), and accent-tinted glass
// while triage is shown.
struct TriagePillPresenter {
    static constexpr QLatin1StringView toolTip{"Assistant (Ctrl+Shift+R)"};

    int waitingCount = 0;
    bool showsTriage = false;

    QString symbolName() const;
    // Empty when nothing waits.
    QString badgeText() const;
    bool tinted() const { return showsTriage; }
};

} // namespace velk
