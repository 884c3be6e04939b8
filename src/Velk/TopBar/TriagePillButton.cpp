/*
 * Draws a glass pill with a symbol and, when the presenter has text for it, a count badge, and
 * switches the window to the triage view when clicked. It keeps no state of its own: size, tint,
 * symbol and badge come from a presenter built anew from the window whenever they are needed. The
 * window's signals prompt a new layout and repaint. sizeHint() and paintEvent() share the same
 * measures and must be changed together.
 */
#include "TriagePillButton.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/LiquidGlassModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/ReturnPress.h>
#include <Velk/Shell/SymbolImage.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace velk {

namespace {

constexpr int pillHeight = 26;
constexpr int padX = 8;
constexpr int spacing = 5;
constexpr int symbolSide = 13;
constexpr int badgeSide = 14;
constexpr int badgePad = 3;
constexpr int badgePixels = 9;

} // namespace

TriagePillButton::TriagePillButton(WindowSessionModel& window, QWidget* parent)
    : QAbstractButton(parent)
    , m_window(window)
{
    setToolTip(TriagePillPresenter::toolTip);
    // Reached with Tab, never taken by a click: a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    pressWithReturn(*this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { m_window.setViewMode(ViewMode::triage()); });
    // Both calls are needed: a badge that appears, goes or widens changes sizeHint(), while a
    // change of tint or symbol may leave the size as it was and need only a repaint.
    const auto refresh = [this] {
        updateGeometry();
        update();
    };
    connect(&window, &WindowSessionModel::viewModeChanged, this, refresh);
    connect(&window, &WindowSessionModel::tabsChanged, this, refresh);
    connect(&window, &WindowSessionModel::changed, this, refresh);
}

TriagePillPresenter TriagePillButton::presenter() const
{
    return {m_window.waitingCount(), m_window.viewMode() == ViewMode::triage()};
}

QFont TriagePillButton::badgeFont() const
{
    QFont font = this->font();
    font.setPixelSize(badgePixels);
    font.setBold(true);
    return font;
}

// Gives 0 without text, which sizeHint() takes as no badge. Otherwise the text gets 3 on each side
// but never less than 14 in all: text 5 wide gives 14, text 20 wide gives 26. It measures with the
// font that paintEvent() draws in.
int TriagePillButton::badgeWidth() const
{
    const QString text = presenter().badgeText();
    if (text.isEmpty())
        return 0;
    return std::max(badgeSide, QFontMetrics(badgeFont()).horizontalAdvance(text) + 2 * badgePad);
}

QSize TriagePillButton::sizeHint() const
{
    const int badge = badgeWidth();
    // The gap before the badge counts only when there is one: 8 + 13 + 8 = 29 without, and 48 with
    // the narrowest badge.
    return {padX + symbolSide + (badge > 0 ? spacing + badge : 0) + padX, pillHeight};
}

// QAbstractButton asks this for mouse presses, so a click in a corner of the rectangle outside the
// glass shape does nothing.
bool TriagePillButton::hitButton(const QPoint& pos) const
{
    return LiquidGlassModifier().contains(QRectF(rect()), pos);
}

void TriagePillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const TriagePillPresenter shown = presenter();

    LiquidGlassModifier glass;
    glass.interactive = true;
    if (shown.tinted())
        glass.tint = Palette::accent().resolve(appearance);
    glass.paint(painter, QRectF(rect()), appearance,
                isDown()         ? GlassInteraction::pressed
                : underMouse()   ? GlassInteraction::hovered
                                 : GlassInteraction::none);
    if (hasFocus())
        paintFocusRing(painter, glass.path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)), appearance);

    const QRectF symbol(padX, (pillHeight - symbolSide) / 2.0, symbolSide, symbolSide);
    painter.drawImage(symbol, SymbolImage::render(shown.symbolName(), QSize(symbolSide, symbolSide),
                                                  Palette::textPrimary().resolve(appearance),
                                                  SymbolImage::targetPixelRatio(painter)));
    const QString text = shown.badgeText();
    if (text.isEmpty())
        return;
    // Starts at 8 + 13 + 5 = 26. The narrowest badge ends at 40, which leaves the right padding of
    // 8 in a pill 48 wide.
    const QRectF badge(symbol.right() + spacing, (pillHeight - badgeSide) / 2.0, badgeWidth(), badgeSide);
    QPainterPath capsule;
    // The radius is half the height, so the narrowest badge is a circle and a wider one a capsule.
    capsule.addRoundedRect(badge, badgeSide / 2.0, badgeSide / 2.0);
    painter.fillPath(capsule, Palette::attention().resolve(appearance));
    painter.setFont(badgeFont());
    // Black on the amber in both appearances.
    painter.setPen(Qt::black);
    painter.drawText(badge, Qt::AlignCenter, text);
}

} // namespace velk
