/*
 * Lays out an icon, a text and two capsule buttons in one row over an outlined capsule. A click on
 * the first button runs the caller's action; a click on the second calls useApple on the
 * preference. The banner keeps no record of the server and does not hide itself, so its owner must
 * react to either. Icon and text colours are resolved at construction and again on a palette
 * change, while the background resolves its own at each paint.
 */
#include "OllamaNotRunningBanner.h"

#include "TriageBanner.h"

#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int spacing = 10;
constexpr int textSize = TriageBannerRow::textSize;
constexpr int iconSide = TriageBannerRow::iconSide;

GlassButton* plainButton(const QString& text, QFont::Weight weight, const DynamicColor& colour, QWidget* parent)
{
    auto* button = new GlassButton(GlassButton::textLook(GlassButton::glass(GlassShape::capsule(), std::nullopt, false),
                                                         QMargins(), textSize, weight, colour),
                                   parent);
    button->setText(text);
    // width() is final from here on, so naturalWidth can add it up before any layout has run.
    button->setFixedSize(button->sizeHint());
    return button;
}

} // namespace

OllamaNotRunningBanner::OllamaNotRunningBanner(LLMPreference& preference, std::function<void()> onRetry,
                                               bool onDeviceModelAvailable, QWidget* parent)
    : QWidget(parent)
    , m_row(this, TriageBanner::ollamaNotRunning, spacing)
{
    m_retry = plainButton(u"Retry"_s, QFont::DemiBold, Palette::accent(), this);
    m_row.layout->addWidget(m_retry);
    // Linux has no on-device model: the choice shows, but cannot be made.
    m_onDevice = plainButton(u"Use on-device model"_s, QFont::Normal, Palette::textSecondary(), this);
    // A disabled button emits no click, so useApple cannot be reached through it.
    m_onDevice->setEnabled(onDeviceModelAvailable);
    if (!onDeviceModelAvailable)
        m_onDevice->setColour(Palette::textSecondary(), 0.5);
    m_row.layout->addWidget(m_onDevice);
    // onRetry must hold a callable, since it is called without a test.
    connect(m_retry, &QAbstractButton::clicked, this, [onRetry = std::move(onRetry)] { onRetry(); });
    // preference is captured by reference and so must outlive the button.
    connect(m_onDevice, &QAbstractButton::clicked, this, [&preference] { preference.useApple(); });
    applyColours();
}

int OllamaNotRunningBanner::naturalWidth() const
{
    // The second button counts even when disabled, as it still takes its place in the row.
    return m_row.naturalWidth() + spacing + m_retry->width() + spacing + m_onDevice->width();
}

void OllamaNotRunningBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    // A pen of width 1 straddles its path, and the inset of 0.5 keeps the outer half inside the
    // widget. A height of 32 gives bounds of 31 and end radii of 15.5.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, Palette::controlBackground().resolve(appearance));
    painter.strokePath(capsule, QPen(withOpacity(Palette::attention().resolve(appearance), 0.4), 1));
}

void OllamaNotRunningBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void OllamaNotRunningBanner::applyColours()
{
    const Appearance appearance = appearanceOf(palette());
    const QColor attention = Palette::attention().resolve(appearance);
    const qreal ratio = devicePixelRatioF();
    QPixmap icon = QPixmap::fromImage(SymbolImage::render(u"bolt.slash"_s, QSize(iconSide, iconSide), attention, ratio));
    m_row.icon->setPixmap(icon);
    QPalette palette = m_row.text->palette();
    palette.setColor(QPalette::WindowText, Palette::textPrimary().resolve(appearance));
    m_row.text->setPalette(palette);
}

} // namespace velk
