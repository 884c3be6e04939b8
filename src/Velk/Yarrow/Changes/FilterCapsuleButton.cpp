/*
 * Draws a capsule control entirely by hand from a look that can be replaced at any time. The same
 * look, font and text feed both the size hint and the painting, so the widths added up in one must
 * match the steps taken in the other. Focus, fill and border are painted first, then symbols and
 * text over them.
 */
#include "FilterCapsuleButton.h"

#include "ChangesLook.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/SymbolImage.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace velk {

namespace {

constexpr int spacing = 4;
constexpr int leadingSize = 11;
constexpr int trailingSize = 9;

} // namespace

FilterCapsuleButton::FilterCapsuleButton(const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
{
    // First: the text set below has screen readers read the widget already.
    AccessibleChoice::install();
    setText(text);
    setCursor(Qt::ArrowCursor);
    // Reached with Tab, never taken by a click: a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setFont(changesLook::systemFont(m_look.textPixels, m_look.semibold ? QFont::DemiBold : QFont::Normal));
    // Fixed in both directions, so layouts give the button exactly its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FilterCapsuleButton::setLook(Look look)
{
    m_look = std::move(look);
    setFont(changesLook::systemFont(m_look.textPixels, m_look.semibold ? QFont::DemiBold : QFont::Normal));
    // A new look can change the padding, font, symbols or height, so the layout has to ask for the
    // size again; the repaint alone covers changes of colour or fill.
    updateGeometry();
    update();
}

QSize FilterCapsuleButton::sizeHint() const
{
    // With 10 px of padding and a text 50 px wide this is 70; a leading symbol adds 11 + 4 to make
    // 85, and a trailing one 9 + 4 to make 98.
    int width = 2 * m_look.horizontalPadding + QFontMetrics(font()).horizontalAdvance(text());
    if (m_look.leadingSymbol)
        width += leadingSize + spacing;
    if (m_look.trailingSymbol)
        width += trailingSize + spacing;
    return QSize(width, m_look.height);
}

void FilterCapsuleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so half the border width keeps it inside the widget. A
    // border of 1 at height 26 gives bounds 25 high and a radius of 12.5.
    const qreal inset = m_look.borderWidth / 2;
    const QRectF bounds = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    if (m_look.filled)
        painter.fillPath(capsule, changesLook::colour(*this, Palette::controlBackground()));
    if (m_look.borderWidth > 0) {
        painter.setPen(QPen(changesLook::colour(*this, Palette::separator()), m_look.borderWidth));
        painter.drawPath(capsule);
    }
    if (hasFocus())
        paintCapsuleFocusRing(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), appearanceOf(palette()));
    const QColor colour =
        changesLook::colour(*this, m_look.secondaryText ? Palette::textSecondary() : Palette::textPrimary());
    const qreal ratio = SymbolImage::targetPixelRatio(painter);
    // Runs from left to right through the sums of sizeHint(). With both symbols and a 50 px text,
    // the text starts at 25 and the trailing symbol at 79, ending at 88 with 10 px of padding
    // left.
    int x = m_look.horizontalPadding;
    if (m_look.leadingSymbol) {
        painter.drawImage(QRect(x, (height() - leadingSize) / 2, leadingSize, leadingSize),
                          SymbolImage::render(*m_look.leadingSymbol, QSize(leadingSize, leadingSize), colour, ratio));
        x += leadingSize + spacing;
    }
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    painter.setPen(colour);
    painter.setFont(font());
    painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += textWidth + spacing;
    if (m_look.trailingSymbol)
        painter.drawImage(QRect(x, (height() - trailingSize) / 2, trailingSize, trailingSize),
                          SymbolImage::render(*m_look.trailingSymbol, QSize(trailingSize, trailingSize), colour, ratio));
}

} // namespace velk
