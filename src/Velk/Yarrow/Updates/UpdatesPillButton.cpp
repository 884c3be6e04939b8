/*
 * Keeps a pill button in step with the window's view mode and the digest preference. Signals from
 * both, a palette change and a show event lead to refresh(), which works out icon, tint,
 * accessible description, dot and width together. paintEvent() then draws from the state stored
 * there. A click sets the view mode, and the new look comes back through viewModeChanged.
 */
#include "UpdatesPillButton.h"

#include "UnseenDigest.h"

#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/GlassPillBackgroundModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/ReturnPress.h>
#include <Velk/Shell/TabAccessible.h>
#include <Velk/Shell/SymbolImage.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>

#include <QEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int horizontalPadding = 8;
constexpr int symbolSize = 11;
constexpr int dotSpacing = 5;
constexpr int dotSize = 6;

} // namespace

UpdatesPillButton::UpdatesPillButton(
    WindowSessionModel& window, YarrowPreference& preference, Clock clock, QWidget* parent)
    : ChangesIconPill(u"newspaper"_s, u"Updates"_s, parent)
    , m_window(window)
    , m_preference(preference)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    pressWithReturn(*this);
    TabAccessible::install();
    connect(this, &QAbstractButton::clicked, this, &UpdatesPillButton::showUpdates);
    connect(&m_window, &WindowSessionModel::viewModeChanged, this, &UpdatesPillButton::refresh);
    connect(&m_preference, &YarrowPreference::lastSeenDigestDateChanged, this, &UpdatesPillButton::refresh);
    connect(&m_preference, &YarrowPreference::enabledChanged, this, &UpdatesPillButton::refresh);
    connect(&m_preference, &YarrowPreference::tokenSourceChanged, this, &UpdatesPillButton::refresh);
    // No signal has come yet, so the first icon, dot and width are worked out here.
    refresh();
}

bool UpdatesPillButton::isActive() const
{
    return m_window.viewMode() == ViewMode::updates();
}

void UpdatesPillButton::showUpdates()
{
    m_window.setViewMode(ViewMode::updates());
}

void UpdatesPillButton::changeEvent(QEvent* event)
{
    ChangesIconPill::changeEvent(event);
    // The tint is stored as a resolved colour, so a new palette needs it resolved again.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void UpdatesPillButton::showEvent(QShowEvent* event)
{
    ChangesIconPill::showEvent(event);
    m_preference.noticeShown();
    // A day that began while the pill was hidden shows its dot now.
    refresh();
}

void UpdatesPillButton::refresh()
{
    const bool on = isActive();
    setSymbolName(on ? u"newspaper.fill"_s : u"newspaper"_s);
    setTint(on ? std::optional(Palette::accent().resolve(appearanceOf(palette()))) : std::nullopt);
    TabAccessible::describe(*this, accessibleName(), QString());
    m_dot = velk::hasUnseenDigest(m_preference, m_clock());
    // Without the dot the pill is 11 + 2 * 8 = 27 wide, with it 27 + 5 + 6 = 38. paintEvent()
    // places the dot at 8 + 11 + 5 = 24, which leaves the same 8 of padding after it.
    setPillWidth(symbolSize + 2 * horizontalPadding + (m_dot ? dotSpacing + dotSize : 0));
}

void UpdatesPillButton::paintEvent(QPaintEvent* event)
{
    // The base class paints the pill without a dot; with one, glass, icon and dot are all drawn
    // here, so the base's painting is not called as well.
    if (!m_dot) {
        ChangesIconPill::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    LiquidGlassModifier glass = glassPillBackgroundModifier();
    glass.tint = tint();
    // Pressed is tested first, since the pointer is usually over the pill while it is held down.
    const GlassInteraction interaction = isDown() ? GlassInteraction::pressed
        : underMouse()                            ? GlassInteraction::hovered
                                                  : GlassInteraction::none;
    glass.paint(painter, rect(), appearance, interaction);
    const QImage image = SymbolImage::render(symbolName(), QSize(symbolSize, symbolSize),
        Palette::textPrimary().resolve(appearance), SymbolImage::targetPixelRatio(painter));
    painter.drawImage(QRect(horizontalPadding, (height() - symbolSize) / 2, symbolSize, symbolSize), image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::attention().resolve(appearance));
    // Halving as a floating-point number keeps the dot centred when the height left over is odd.
    painter.drawEllipse(
        QRectF(horizontalPadding + symbolSize + dotSpacing, (height() - dotSize) / 2.0, dotSize, dotSize));
}

} // namespace velk
