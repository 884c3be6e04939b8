#pragma once

#include <optional>

namespace velk {

// The width rules of a window's side regions: the sidebar, a terminal's right-hand pane and the
// window's Markdown pane. Pure arithmetic on points, shared by the views that draw and drag them.
namespace PaneWidths {

inline constexpr double minimumPane = 240;
// Room a terminal (or the main area) keeps beside a side pane: 320 of content and the 6 of divider.
inline constexpr double keptForContent = 320;
inline constexpr double divider = 6;
// The margin around a pane's content, inside the pane's width.
inline constexpr double paneInset = 6;
inline constexpr double sidebarMinimum = 160;
inline constexpr double sidebarMaximum = 420;
inline constexpr double sidebarDefault = 208;
inline constexpr double markdownDefault = 520;

// The widest a side pane may be in a container (or main region) `total` wide.
double widestPane(double total);
// A terminal's pane the first time it shows: 40 % of the container, at least the minimum.
double firstPaneWidth(double total);
// What a side pane is drawn at for a stored width; the stored width itself is never rewritten,
// so the pane returns to it when the window grows again.
double shownPaneWidth(double stored, double total);

} // namespace PaneWidths

// One drag of a side pane's divider. Every change is measured from the width the pane had when
// the drag began, so a drag that goes and comes back ends where the pointer is. Dragging left
// widens the pane.
class PaneDividerDrag {
public:
    // The new width for the drag's horizontal translation so far.
    double change(double currentWidth, double translation, double total);
    void end() { m_startWidth.reset(); }
    bool isDragging() const { return m_startWidth.has_value(); }

private:
    std::optional<double> m_startWidth;
};

// One drag of the sidebar's trailing edge, clamped to the bounds while dragging only: a stored
// width outside them is shown as it is until the user drags.
class SidebarResizeDrag {
public:
    SidebarResizeDrag(double minWidth = PaneWidths::sidebarMinimum, double maxWidth = PaneWidths::sidebarMaximum)
        : m_minWidth(minWidth)
        , m_maxWidth(maxWidth)
    {
    }

    double change(double currentWidth, double translation);
    void end() { m_startWidth.reset(); }

private:
    double m_minWidth;
    double m_maxWidth;
    std::optional<double> m_startWidth;
};

} // namespace velk
