/*
 * Keeps the count and the expanded state of a one-line button and paints them. The setters ignore
 * an unchanged value, otherwise store it and ask for a repaint. Screen readers get m_expanded,
 * which switches at once, while the chevron's angle follows m_turn, which may still be on its way.
 * A click changes nothing here: the state moves through setExpanded().
 */
#include "TrayHeader.h"

#include "EasedValue.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

QFont sized(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

TrayHeader::TrayHeader(QWidget* parent)
    : QAbstractButton(parent)
{
    // First: a name or help text set below has screen readers read the widget already.
    AccessibleChoice::install();
    // Reached with Tab only, where Space opens and closes the tray; a click leaves the keyboard where it is.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(u"Background"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Runs from 0, collapsed, to 1, expanded; paintEvent() turns it into an angle.
    m_turn = new EasedValue(*this, std::chrono::milliseconds(150));
}

void TrayHeader::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    update();
}

void TrayHeader::setExpanded(bool expanded, bool animated)
{
    // Because of this return, a second call with the same state and no animation does not cut
    // short a turn already running.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    // Comes after the assignment, since isChosen() reads m_expanded.
    AccessibleChoice::announce(*this);
    if (animated)
        m_turn->setTarget(expanded ? 1 : 0);
    else
        m_turn->jumpTo(expanded ? 1 : 0);
    update();
}

QSize TrayHeader::sizeHint() const
{
    // Uses the same font as the title in paintEvent(), with 6 pixels above and below; change both
    // together or the text no longer fits the line.
    return {160, 6 + QFontMetrics(sized(font(), 11, QFont::Medium)).height() + 6};
}

void TrayHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const QColor secondary = Palette::textSecondary().resolve(appearance);
    const qreal middle = height() / 2.0;
    if (hasFocus())
        paintCapsuleFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), appearance);

    painter.save();
    // Puts the origin at the chevron's centre, the 12-pixel margin plus half its 9-pixel width, so
    // that it turns on the spot. Halfway through, 90 * 0.5 gives 45 degrees clockwise.
    painter.translate(12 + 4.5, middle);
    painter.rotate(90 * m_turn->value());
    painter.drawImage(QRectF(-4.5, -4.5, 9, 9), SymbolImage::render(u"chevron.right"_s, QSize(9, 9),
                                                                    withOpacity(secondary, 0.85),
                                                                    SymbolImage::targetPixelRatio(painter)));
    // Drops the shift and the rotation, so the title and the capsule are placed in widget
    // coordinates.
    painter.restore();

    const QFont titleFont = sized(font(), 11, QFont::Medium);
    painter.setFont(titleFont);
    painter.setPen(withOpacity(secondary, 0.85));
    painter.drawText(QRectF(12 + 9 + 6, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, u"Background"_s);

    const QFont countFont = sized(font(), 10, QFont::DemiBold);
    const QFontMetrics metrics(countFont);
    const QString count = QString::number(m_count);
    // The capsule grows leftwards with the digits and ends 12 pixels from the right edge: in a
    // 160-pixel line, a count 12 pixels wide gives a capsule of 24 that starts at 124.
    const QSizeF capsule(metrics.horizontalAdvance(count) + 12, metrics.height() + 4);
    const QRectF capsuleRect(width() - 12 - capsule.width(), middle - capsule.height() / 2, capsule.width(),
                             capsule.height());
    QPainterPath path;
    path.addRoundedRect(capsuleRect, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, withOpacity(Palette::controlBackground().resolve(appearance), 0.6));
    painter.setFont(countFont);
    painter.setPen(withOpacity(secondary, 0.7));
    painter.drawText(capsuleRect, Qt::AlignCenter, count);
}

} // namespace velk
