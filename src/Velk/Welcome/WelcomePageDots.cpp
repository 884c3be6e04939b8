/*
 * Draws a row of dots for the welcome pages and reports which one was clicked. Painting and hit
 * testing share dotRect, so what is seen and what reacts stay aligned. A click only emits
 * `picked`; the strong dot moves when the owner calls setCurrent. The list of steps is taken once,
 * at construction.
 */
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
    , m_steps(WelcomeNavigation::shownSteps())
{
    const int count = int(m_steps.size());
    // Seven dots need 7 * 7 + 6 * 7 + 2 * 4 = 99 px by 15 px. The outer `reach` keeps the click
    // area of the end dots inside the widget.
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
    for (int index = 0; index < m_steps.size(); ++index) {
        painter.setBrush(m_steps[index] == m_current ? withOpacity(Palette::textPrimary().resolve(appearance), 0.85)
                                                     : withOpacity(Palette::textSecondary().resolve(appearance), 0.35));
        painter.drawEllipse(dotRect(index));
    }
}

void WelcomePageDots::mouseReleaseEvent(QMouseEvent* event)
{
    // Widened by 4 px per side across gaps of 7 px, neighbouring areas overlap by 1 px; the first
    // match wins, so the earlier dot takes that strip and only one signal is sent.
    for (int index = 0; index < m_steps.size(); ++index)
        if (dotRect(index).adjusted(-reach, -reach, reach, reach).contains(event->position())) {
            Q_EMIT picked(m_steps[index]);
            return;
        }
}

} // namespace velk
