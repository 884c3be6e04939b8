/*
 * Lays out an author row and a count inside a button, and paints only what lies behind and around
 * them. The selection is given at construction and drives both the capsule fill and the chosen
 * state reported to accessibility.
 */
#include "ContributorChip.h"

#include "AuthorRow.h"
#include "ChangesLook.h"

#include <Velk/Shell/FocusRing.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace velk {

ContributorChip::ContributorChip(const QString& login, const std::optional<QUrl>& avatar, qint64 count, bool selected,
                                 QWidget* parent)
    : QAbstractButton(parent)
    , m_login(login)
    , m_selected(selected)
{
    // First: a name set below has screen readers read the widget already.
    AccessibleChoice::install();
    setToolTip(login);
    setAccessibleName(login);
    setCursor(Qt::ArrowCursor);
    // Reached with Tab, never taken by a click: a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(24);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(4);
    auto* author = new AuthorRow(login, avatar, this);
    // Child widgets would otherwise receive the mouse presses themselves; being transparent to
    // them lets a click anywhere on the chip reach the button.
    author->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(author);
    auto* number = new QLabel(QString::number(count), this);
    number->setFont(changesLook::systemFont(10, QFont::DemiBold));
    changesLook::setTextColour(*number, Palette::textSecondary());
    number->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(number);
}

QSize ContributorChip::sizeHint() const
{
    // The width comes from the author row, the count, the spacing and the margins; the height
    // repeats the fixed 24.
    return QSize(layout()->sizeHint().width(), 24);
}

void ContributorChip::paintEvent(QPaintEvent*)
{
    if (!m_selected && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        QPainterPath capsule;
        // Half the height as radius makes the ends semicircles: 12 px for a height of 24.
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, changesLook::colour(*this, Palette::controlBackground()));
    }
    if (hasFocus())
        paintCapsuleFocusRing(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), appearanceOf(palette()));
}

} // namespace velk
