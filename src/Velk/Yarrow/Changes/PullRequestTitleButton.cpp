/*
 * Breaks a title into at most three lines and uses that one result for both height and painting,
 * so the space reserved matches what is drawn. The lines are laid out anew on each call from the
 * current text, font and width, with nothing cached.
 */
#include "PullRequestTitleButton.h"

#include "ChangesLook.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/ReturnPress.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace velk {

PullRequestTitleButton::PullRequestTitleButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    setFont(changesLook::font(changesLook::TextStyle::body, QFont::Medium));
    setCursor(Qt::ArrowCursor);
    // Reached with Tab, never taken by a click: a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    pressWithReturn(*this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Layouts consult heightForWidth() through this flag, letting the button grow taller as its
    // column narrows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList PullRequestTitleButton::lines(int width) const
{
    QStringList result;
    if (width <= 0)
        return result;
    QTextLayout layout(text(), font());
    QTextOption option;
    // Breaks between words where possible, and inside a word too long for the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int index = 0; index < maximumLines; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString piece = text().mid(line.textStart(), line.textLength());
        const bool last = index == maximumLines - 1;
        // If the third line starts at character 60 and holds 30 of a title of 100, 90 is less than
        // 100, so everything from 60 on is elided. A title ending within the line is kept whole.
        if (last && line.textStart() + line.textLength() < text().size()) {
            // The rest of the title runs on in the third line, cut where it no longer fits.
            result.append(QFontMetrics(font()).elidedText(text().mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        // Drops the space left at the end of a wrapped line.
        result.append(piece.trimmed());
    }
    layout.endLayout();
    return result;
}

int PullRequestTitleButton::lineHeight() const
{
    return QFontMetrics(font()).lineSpacing();
}

int PullRequestTitleButton::heightForWidth(int width) const
{
    // An empty title or a width of zero gives no lines, yet still takes the height of one.
    return std::max<qsizetype>(1, lines(width).size()) * lineHeight();
}

QSize PullRequestTitleButton::sizeHint() const
{
    return QSize(200, heightForWidth(200));
}

QSize PullRequestTitleButton::minimumSizeHint() const
{
    return QSize(40, lineHeight());
}

void PullRequestTitleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (hasFocus()) {
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        paintFocusRing(painter, ring, appearanceOf(palette()));
    }
    painter.setFont(font());
    painter.setPen(changesLook::colour(*this, Palette::textPrimary()));
    const QFontMetrics metrics(font());
    // drawText() takes a baseline, so the first line starts one ascent below the top.
    int y = metrics.ascent();
    for (const QString& line : lines(width())) {
        painter.drawText(0, y, line);
        y += lineHeight();
    }
}

} // namespace velk
