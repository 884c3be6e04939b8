#include "LLMUnavailableBanner.h"

#include "TriageBanner.h"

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
constexpr QMargins padding(12, 7, 12, 7);
constexpr int textSize = 11;
constexpr int iconSide = 11;

} // namespace

LLMUnavailableBanner::LLMUnavailableBanner(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    row->setSpacing(spacing);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(iconSide, iconSide);
    row->addWidget(m_icon);
    m_text = new QLabel(triageBannerText(TriageBanner::llmUnavailable), this);
    m_text->setWordWrap(true);
    QFont font = m_text->font();
    font.setPixelSize(textSize);
    m_text->setFont(font);
    row->addWidget(m_text, 1);
    applyColours();
}

int LLMUnavailableBanner::naturalWidth() const
{
    return padding.left() + iconSide + spacing + m_text->fontMetrics().horizontalAdvance(m_text->text()) + 1 +
           padding.right();
}

QString LLMUnavailableBanner::text() const
{
    return m_text->text();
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
    m_icon->setPixmap(QPixmap::fromImage(
        SymbolImage::render(u"info.circle"_s, QSize(iconSide, iconSide), secondary, devicePixelRatioF())));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, secondary);
    m_text->setPalette(palette);
}

} // namespace velk
