#include "WelcomePageDots.h"

#include "WelcomeNavigation.h"

#include <Velk/Shell/Palette.h>

#include <QMouseEvent>
#include <QPainter>

namespace velk {

namespace {

constexpr qreal dot = 7;
constexpr qreal spacing = 7;
constexpr qreal reach = 4;

} // namespace

WelcomePageDots::WelcomePageDots(QWidget* parent)
    : QWidget(parent)
{
    const int count = int(allWelcomeSteps.size());
    setFixedSize(int(count * dot + (count - 1) * spacing + 2 * reach), int(dot + 2 * reach));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(WelcomeNavigation::dotsAccessibleName(m_current));
}

void WelcomePageDots::setCurrent(WelcomeStep step)
{
    m_current = step;
    setAccessibleName(WelcomeNavigation::dotsAccessibleName(step));
    update();
}

QRectF WelcomePageDots::dotRect(int index) const
{
    return {reach + index * (dot + spacing), reach, dot, dot};
}

void WelcomePageDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const Appearance appearance = appearanceOf(palette());
    for (WelcomeStep step : allWelcomeSteps) {
        painter.setBrush(step == m_current ? withOpacity(Palette::textPrimary().resolve(appearance), 0.85)
                                           : withOpacity(Palette::textSecondary().resolve(appearance), 0.35));
        painter.drawEllipse(dotRect(rawValue(step)));
    }
}

void WelcomePageDots::mouseReleaseEvent(QMouseEvent* event)
{
    for (WelcomeStep step : allWelcomeSteps)
        if (dotRect(rawValue(step)).adjusted(-reach, -reach, reach, reach).contains(event->position())) {
            Q_EMIT picked(step);
            return;
        }
}

} // namespace velk
