/*
 * Builds a QPalette by resolving the named colours for one appearance. The result holds fixed
 * colours, so a change of appearance needs a new call.
 */
#include "StockWidgetPalette.h"

#include "Palette.h"

namespace velk {

QPalette stockWidgetPalette(Appearance appearance)
{
    const QColor window = Palette::chromeBackground().resolve(appearance);
    const QColor text = Palette::textPrimary().resolve(appearance);
    const QColor secondaryText = Palette::textSecondary().resolve(appearance);
    const QColor accent = Palette::accent().resolve(appearance);

    // Starting from the button and window colours gives Fusion's light, mid and shadow shades.
    QPalette palette(Palette::controlBackground().resolve(appearance), window);
    // The constructor above derives the remaining roles itself; those that must match the named
    // colours are overwritten from here on. setColor() without a group writes the active, inactive
    // and disabled groups alike.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, Palette::cardBackground().resolve(appearance));
    palette.setColor(QPalette::AlternateBase, Palette::chromeBackgroundAlt().resolve(appearance));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Palette::negative().resolve(appearance));
    palette.setColor(QPalette::PlaceholderText, secondaryText);
    palette.setColor(QPalette::ToolTipBase, Palette::cardBackground().resolve(appearance));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, accent);
    // The same white in both appearances, unlike the roles around it.
    palette.setColor(QPalette::HighlightedText, QColor(Qt::white));
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::LinkVisited, Palette::syntaxType().resolve(appearance));
    // Has to follow the calls above: an ungrouped setColor() made later would overwrite these
    // disabled colours with the normal text colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, secondaryText);
    return palette;
}

} // namespace velk
