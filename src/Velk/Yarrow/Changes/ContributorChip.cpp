#include "ContributorChip.h"

#include "AuthorRow.h"
#include "ChangesLook.h"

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
    setToolTip(login);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(24);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(4);
    auto* author = new AuthorRow(login, avatar, this);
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
    return QSize(layout()->sizeHint().width(), 24);
}

void ContributorChip::paintEvent(QPaintEvent*)
{
    if (!m_selected)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, changesLook::colour(*this, Palette::controlBackground()));
}

} // namespace velk
