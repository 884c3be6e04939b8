#pragma once

#include <Velk/Sessions/ViewMode.h>
#include <Velk/Shell/Appearance.h>
#include <VelkSync/TabTint.h>

#include <QString>

#include <optional>

class QMenu;
class QPainter;
class QRectF;
class QWidget;

namespace velk {

class TabButton;
class TabCustomizePopover;

// What one kind of tab (a terminal, a browser tab) puts into its capsule in the tab strip and
// what the capsule offers for it; the capsule (TabButton) does everything else alike for every kind.
class TabButtonContent {
public:
    // How a tinted capsule shows its tint: washed over the fill, or as a border.
    enum class TintStyle { wash, border };

    virtual ~TabButtonContent() = default;

    // Follows the tab, telling `button` whatever it has to show anew; called once by the button.
    virtual void attach(TabButton& button) = 0;
    // False once the tab's session has gone; the capsule then draws and offers nothing.
    virtual bool isAlive() const = 0;
    // What the window shows while this tab is selected.
    virtual ViewMode viewMode() const = 0;
    virtual QString title() const = 0;
    // What screen readers hear the tab doing, and the capsule's tooltip; either may be empty.
    virtual QString statusText() const = 0;
    virtual QString toolTip() const = 0;
    virtual std::optional<sync::TabTint> tint() const = 0;
    virtual TintStyle tintStyle() const = 0;
    // The width and height of the leading glyph, and its drawing in `frame`.
    virtual int glyphSide() const = 0;
    virtual void paintGlyph(QPainter& painter, const QRectF& frame, Appearance appearance) const = 0;
    virtual void close() = 0;
    // The pointer entered the capsule.
    virtual void pointerEntered() {}
    // The context menu's items; the customize item opens `button`'s popover.
    virtual void fillMenu(QMenu& menu, TabButton& button) = 0;
    virtual TabCustomizePopover* makeCustomizePopover(QWidget* parent) = 0;
};

} // namespace velk
