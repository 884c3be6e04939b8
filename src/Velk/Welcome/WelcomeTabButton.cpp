/*
 * Paints the welcome tab's capsule and runs its close button. Hover events and the window's view
 * mode and tint signals all lead to showCloseButton, which shows or hides the button, has the
 * layout ask for a new size and repaints. Whether the tab is active is worked out from the window
 * each time and not stored, so size, painting and close button agree.
 */
#include "WelcomeTabButton.h"

#include "WelcomeStyle.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/LiquidGlassModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>
#include <Velk/Windows/WelcomeTabModel.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 7;
constexpr int spacing = 7;
constexpr int handSize = 10;
constexpr int closeSize = 18;

} // namespace

// The "xmark" in an 18 px circle, filled while the tab button is hovered.
class WelcomeTabCloseButton : public QAbstractButton {
public:
    explicit WelcomeTabCloseButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(closeSize, closeSize);
        setAccessibleName(u"Close"_s);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = appearanceOf(palette());
        // Asks the tab button, not this one: a parent still counts as under the mouse while the
        // pointer is over its child, so the circle stays filled across the whole tab.
        if (parentWidget()->underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::controlBackground().resolve(appearance));
            painter.drawEllipse(rect());
        }
        const QImage mark = SymbolImage::render(u"xmark"_s, {10, 10},
                                                withOpacity(Palette::textPrimary().resolve(appearance), 0.70),
                                                SymbolImage::targetPixelRatio(painter));
        // The 10 px mark is centred in 18 px: (18 - 10) / 2 = 4.
        painter.drawImage(QRectF(4, 4, 10, 10), mark);
        if (hasFocus()) {
            QPainterPath ring;
            ring.addEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
            paintFocusRing(painter, ring, appearance);
        }
    }
    bool hitButton(const QPoint& position) const override
    {
        const QPointF offset = QPointF(position) - QRectF(rect()).center();
        // The radius is 9, so its square is 18 * 18 / 4 = 81; the corners of the square take no
        // clicks.
        return offset.x() * offset.x() + offset.y() * offset.y() <= closeSize * closeSize / 4.0;
    }
};

WelcomeTabButton::WelcomeTabButton(WindowSessionModel& window, const TabEntry& tab,
                                   std::optional<QUuid>& draggedSessionID, QWidget* parent)
    : PlainTabButton(window, tab, u"Welcome"_s, draggedSessionID, parent)
    , m_window(window)
    , m_close(new WelcomeTabCloseButton(this))
{
    setAttribute(Qt::WA_Hover);
    // The queued call has the window as its context and captures only the window, so it still runs
    // when this button is gone by then.
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        // Closing the tab retires this button; that waits until the click has been handled.
        QMetaObject::invokeMethod(
            &m_window, [window = &m_window] { window->closeWelcomeTab(); }, Qt::QueuedConnection);
    });
    // The view mode decides whether the tab is active; the tint changes only the painting, which
    // showCloseButton also renews.
    for (auto changed : {&WindowSessionModel::viewModeChanged, &WindowSessionModel::themeTintChanged})
        connect(&window, changed, this, &WelcomeTabButton::showCloseButton);
    showCloseButton();
}

bool WelcomeTabButton::isActive() const
{
    // Without a welcome model there is no id to compare, and the tab counts as inactive.
    const WelcomeTabModel* model = m_window.welcomeModel();
    return model && m_window.viewMode() == ViewMode::welcome(model->id());
}

QSize WelcomeTabButton::sizeHint() const
{
    // Measured in the heavier weight even while the text is painted in Medium, so becoming active
    // does not make the text outgrow its room.
    const QFontMetrics metrics(WelcomeStyle::font(13, QFont::DemiBold));
    // Room for the close button is 7 + 18 = 25 px, and the tab is narrower by that much while it
    // is neither active nor hovered.
    const int closeWidth = m_close->isVisible() || isActive() || underMouse() ? spacing + closeSize : 0;
    return {horizontalPadding + handSize + spacing + metrics.horizontalAdvance(text()) + closeWidth + horizontalPadding,
            verticalPadding + std::max(closeSize, metrics.height()) + verticalPadding};
}

bool WelcomeTabButton::event(QEvent* event)
{
    // These events arrive because the constructor sets WA_Hover.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        showCloseButton();
    return PlainTabButton::event(event);
}

void WelcomeTabButton::showCloseButton()
{
    const bool shown = isActive() || underMouse();
    // Compared relative to this button: isVisible would be false for as long as the strip itself
    // is hidden, whatever state was set here.
    if (m_close->isVisibleTo(this) != shown) {
        m_close->setVisible(shown);
        updateGeometry();
    }
    update();
}

void WelcomeTabButton::resizeEvent(QResizeEvent* event)
{
    PlainTabButton::resizeEvent(event);
    // Anchored to the right edge, so it has to move whenever the width changes.
    m_close->move(width() - horizontalPadding - closeSize, (height() - closeSize) / 2);
}

void WelcomeTabButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const bool active = isActive();
    const bool hovered = underMouse();
    const QRectF bounds = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    if (active)
        LiquidGlassModifier{.active = true, .interactive = true, .shape = GlassShape::capsule(), .tint = std::nullopt}.paint(painter, bounds, appearance);
    else if (hovered)
        painter.fillPath(capsule, withOpacity(Palette::controlBackground().resolve(appearance), 0.5));
    // Laid over the glass or the hover fill, so the tint shows in all three states.
    if (const std::optional<QColor> tint = WelcomeStyle::themeColor(m_window, appearance))
        painter.fillPath(capsule, withOpacity(*tint, active ? 0.22 : hovered ? 0.14 : 0.10));

    qreal x = horizontalPadding;
    const QImage hand = SymbolImage::render(u"hand.wave"_s, {handSize, handSize},
                                            Palette::textSecondary().resolve(appearance),
                                            SymbolImage::targetPixelRatio(painter));
    painter.drawImage(QRectF(x, (height() - handSize) / 2.0, handSize, handSize), hand);
    x += handSize + spacing;
    painter.setFont(WelcomeStyle::font(13, active ? QFont::DemiBold : QFont::Medium));
    // Set after the hand is drawn, so it fades only the text; the focus ring below sets it back to
    // full.
    painter.setOpacity(active ? 1.0 : hovered ? 0.95 : 0.82);
    painter.setPen(Palette::textPrimary().resolve(appearance));
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    if (hasFocus()) {
        painter.setOpacity(1.0);
        paintCapsuleFocusRing(painter, bounds.adjusted(1, 1, -1, -1), appearance);
    }
}

} // namespace velk
