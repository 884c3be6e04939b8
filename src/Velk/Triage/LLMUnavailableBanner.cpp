/*
 * Paints a glass capsule behind a row of icon and text, with a Retry button appended only when the
 * caller passes an action. The short constructor forwards to the full one with an empty action and
 * so gets no button. Both construction and a palette change end in applyColours, since the icon is
 * a rendered picture that cannot follow the palette by itself.
 */
#include "LLMUnavailableBanner.h"

#include "TriageBanner.h"

#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/Shell/LiquidGlassModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int spacing = 8;
constexpr int iconSide = TriageBannerRow::iconSide;

} // namespace

LLMUnavailableBanner::LLMUnavailableBanner(QWidget* parent)
    : LLMUnavailableBanner(TriageBanner::llmUnavailable, {}, parent)
{
}

LLMUnavailableBanner::LLMUnavailableBanner(TriageBanner kind, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent)
    , m_row(this, kind, spacing)
{
    if (onRetry) {
        m_retry = new GlassButton(GlassButton::textLook(GlassButton::glass(GlassShape::capsule(), std::nullopt, false),
                                                        QMargins(), TriageBannerRow::textSize, QFont::DemiBold,
                                                        Palette::accent()),
                                  this);
        m_retry->setText(u"Retry"_s);
        // Fixing the size now makes width() correct before the layout first runs, which
        // naturalWidth relies on.
        m_retry->setFixedSize(m_retry->sizeHint());
        m_row.layout->addWidget(m_retry);
        connect(m_retry, &QAbstractButton::clicked, this, [onRetry = std::move(onRetry)] { onRetry(); });
    }
    applyColours();
}

int LLMUnavailableBanner::naturalWidth() const
{
    // A row of 200 with a button of 60 needs 200 + 8 + 60 = 268; without a button the row's width
    // stands alone.
    return m_row.naturalWidth() + (m_retry ? spacing + m_retry->width() : 0);
}

QString LLMUnavailableBanner::text() const
{
    return m_row.text->text();
}

void LLMUnavailableBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    LiquidGlassModifier glass;
    glass.shape = GlassShape::capsule();
    glass.paint(painter, QRectF(rect()), appearanceOf(palette()));
}

void LLMUnavailableBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void LLMUnavailableBanner::applyColours()
{
    const Appearance appearance = appearanceOf(palette());
    const QColor secondary = Palette::textSecondary().resolve(appearance);
    m_row.icon->setPixmap(QPixmap::fromImage(
        SymbolImage::render(u"info.circle"_s, QSize(iconSide, iconSide), secondary, devicePixelRatioF())));
    // Starts from the label's own palette to keep its other colours. It is set on the label, not
    // on the banner, so it does not trigger this banner's changeEvent again.
    QPalette palette = m_row.text->palette();
    palette.setColor(QPalette::WindowText, secondary);
    m_row.text->setPalette(palette);
}

} // namespace velk
