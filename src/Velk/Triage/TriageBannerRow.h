#pragma once

#include "TriageBanner.h"

class QHBoxLayout;
class QLabel;
class QWidget;

namespace velk {

// The row both triage banners start with: a small icon and the note's text, wrapping when narrow.
struct TriageBannerRow {
    static constexpr int textSize = 11;
    static constexpr int iconSide = 11;

    TriageBannerRow(QWidget* banner, TriageBanner kind, int spacing);

    QHBoxLayout* layout = nullptr;
    QLabel* icon = nullptr;
    QLabel* text = nullptr;
    // Padding, icon and text on one line, before whatever the banner adds after the text.
    int naturalWidth() const;
};

} // namespace velk
