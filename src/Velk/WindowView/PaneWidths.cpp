/*
 * Clamps side pane widths, and turns a drag's running translation into a width measured from where
 * the drag began.
 */
#include "PaneWidths.h"

#include <algorithm>

namespace velk {

double PaneWidths::widestPane(double total)
{
    return std::max(minimumPane, total - keptForContent - divider);
}

double PaneWidths::firstPaneWidth(double total)
{
    return std::max(total * 0.4, minimumPane);
}

double PaneWidths::shownPaneWidth(double stored, double total)
{
    // The minimum wins over the room kept for content: a total of 500 leaves 174, yet the pane is
    // drawn at 240.
    return std::max(minimumPane, std::min(stored, widestPane(total)));
}

double PaneDividerDrag::change(double currentWidth, double translation, double total)
{
    // Taken on the first change only: the translation is cumulative, so adding it to an already
    // dragged width would count it twice.
    if (!m_startWidth)
        m_startWidth = currentWidth;
    return std::max(PaneWidths::minimumPane,
                    std::min(*m_startWidth - translation, total - PaneWidths::keptForContent - PaneWidths::divider));
}

double SidebarResizeDrag::change(double currentWidth, double translation)
{
    if (!m_startWidth)
        m_startWidth = currentWidth;
    double width = *m_startWidth + translation;
    if (width <= m_minWidth)
        width = m_minWidth;
    return std::min(width, m_maxWidth);
}

} // namespace velk
