/*
 * Paints a reference as a capsule with an icon and a text, and opens its address on a click. The
 * constructor derives text, tooltip, focus and cursor from the reference once. sizeHint() and
 * paintEvent() use the same font and paddings, so a change to one of these measures must hold for
 * both.
 */
#include "ReferenceChipButton.h"

#include "DocumentColors.h"

#include <Velk/Shell/AccessibleRole.h>
#include <Velk/Shell/SymbolImage.h>

#include <QDesktopServices>
#include <QPainter>
#include <QPainterPath>

namespace velk {

using documents::ColorRole;

namespace {

constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 3;
constexpr int iconGap = 4;
// The symbol stands for a 9 pt semibold glyph.
constexpr int chipIconSize = 9;
constexpr float fillOpacity = 0.12f;
constexpr float borderOpacity = 0.25f;

} // namespace

ReferenceChipButton::ReferenceChipButton(documents::ReferenceChip chip, QWidget* parent)
    : QAbstractButton(parent)
    , m_chip(std::move(chip))
{
    const bool isLink = m_chip.ref.url.has_value();
    // A chip without an address does nothing: a screen reader reads it as the text it is. Set before
    // anything below makes the chip read.
    if (!isLink)
        accessibleRole::set(*this, QAccessible::StaticText);
    setText(documents::chipText(m_chip.ref));
    setToolTip(documents::chipHelp(m_chip.ref));
    setAccessibleName(text());
    setEnabled(true);
    // With TabFocus the chip takes the focus by keyboard only; a click leaves it where it is.
    setFocusPolicy(isLink ? Qt::TabFocus : Qt::NoFocus);
    setCursor(isLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The address is asked for at the click, and when referenceURLToOpen() gives none, nothing
        // opens.
        if (const std::optional<QUrl> url = documents::referenceURLToOpen(m_chip.ref))
            QDesktopServices::openUrl(*url);
    });
}

QFont ReferenceChipButton::textFont() const
{
    return documentFont(documents::TextFont{.pointSize = 11, .weight = documents::FontWeight::medium});
}

QSize ReferenceChipButton::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    // The taller of text and icon sets the height: a text 14 high gives 14 + 2 × 3 = 20.
    const int height = std::max(metrics.height(), chipIconSize) + 2 * verticalPadding;
    // Beside the text go 16 of padding, 9 of icon and 4 of gap, so a text 40 wide asks for 69.
    return {2 * horizontalPadding + chipIconSize + iconGap + metrics.horizontalAdvance(text()), height};
}

void ReferenceChipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const QColor secondary = documentColor(ColorRole::textSecondary, appearance);
    // Half of the 0.5 wide pen falls outside the path, so this inset keeps the border within the
    // widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    QColor fill = secondary;
    fill.setAlphaF(fillOpacity);
    painter.fillPath(capsule, fill);
    QColor border = secondary;
    border.setAlphaF(borderOpacity);
    painter.setPen(QPen(border, 0.5));
    painter.drawPath(capsule);

    const QColor content = m_chip.ref.url ? documentColor(ColorRole::textPrimary, appearance) : secondary;
    const QRect icon(horizontalPadding, (height() - chipIconSize) / 2, chipIconSize, chipIconSize);
    // Rendered for the painter's pixel ratio, so the icon stays sharp on scaled screens.
    const QImage image = SymbolImage::render(documents::chipSymbol(m_chip.ref), icon.size(), content,
                                             SymbolImage::targetPixelRatio(painter));
    painter.drawImage(icon, image);
    painter.setPen(content);
    painter.setFont(textFont());
    // QRect::right() is the last column inside, here 8 + 9 - 1 = 16, hence the + 1: the text
    // starts at 16 + 1 + 4 = 21, as sizeHint() reckons.
    const QRect textArea = rect().adjusted(icon.right() + 1 + iconGap, 0, -horizontalPadding, 0);
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, text());
}

} // namespace velk
