#pragma once

#include <VelkSync/TabTint.h>

#include <QStringView>

#include <optional>

namespace velk {

class DynamicColor;

// What a standalone browser tab's capsule in the tab strip shows, from the tab and the pointer alone.
class BrowserTabButtonPresenter {
public:
    enum class Icon { spinner, symbol, favicon, globe };

    static constexpr int maxTitleWidth = 160;
    static constexpr QStringView customizeTitle = u"Customize…";

    BrowserTabButtonPresenter() = delete;

    // A loading page shows the spinner whatever else the tab has; a chosen symbol beats the favicon.
    static Icon icon(bool isLoading, bool hasSymbol, bool hasFavicon);
    // A chosen symbol and the globe take the tab's tint, else the secondary text colour.
    static const DynamicColor& symbolColor(std::optional<sync::TabTint> tint);
    static double titleOpacity(bool selected, bool hovered);
    static bool showsCloseButton(bool selected, bool hovered);
    // The control-colour fill of the capsule: only under the pointer of a tab not selected.
    static double fillOpacity(bool selected, bool hovered);
    // The opacity of the tint border; a tab without a tint draws none.
    static double borderOpacity(bool selected, bool hovered);
};

} // namespace velk
