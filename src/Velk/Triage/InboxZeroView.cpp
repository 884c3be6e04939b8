#include "InboxZeroView.h"

#include "ActivityLabel.h"
#include "OrbActivityLoop.h"
#include "OrbShape.h"
#include "OrbTraits.h"

#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSet>

#include <algorithm>

using namespace std::chrono_literals;

namespace velk {

namespace {

constexpr auto frameInterval = 16ms;
constexpr auto placeInterval = 1s;
constexpr double glideSeconds = 1.5;
// Seconds between the animation clock's origin (1 January 2001, UTC) and the Unix epoch.
constexpr double clockOrigin = 978'307'200.0;

double seedOf(int index)
{
    return index * 1.73;
}

QColor adjusted(QColor colour, const OrbTraits& traits)
{
    float hue = 0, saturation = 0, value = 0, alpha = 0;
    colour.getHsvF(&hue, &saturation, &value, &alpha);
    hue = float(std::fmod(hue * 360.0 + traits.hueShift + 360.0, 360.0) / 360.0);
    saturation = float(std::clamp(saturation * traits.saturation, 0.0, 1.0));
    return QColor::fromHsvF(hue, saturation, value, alpha);
}

} // namespace

InboxZeroView::InboxZeroView(WindowSessionModel& windowModel, QWidget* parent)
    : QWidget(parent)
    , m_windowModel(windowModel)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frames.setInterval(frameInterval);
    m_places.setInterval(placeInterval);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&m_places, &QTimer::timeout, this, &InboxZeroView::replace);
    connect(&m_windowModel, &WindowSessionModel::tabsChanged, this, [this] {
        syncOrbs();
        replace();
    });
}

InboxZeroView::~InboxZeroView() = default;

void InboxZeroView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    syncOrbs();
    replace();
    updateRunning();
}

void InboxZeroView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Coming back starts every orb afresh: an empty label and a new first wait.
    m_orbs.clear();
    updateRunning();
}

bool InboxZeroView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        updateRunning();
    return QWidget::eventFilter(watched, event);
}

void InboxZeroView::updateRunning()
{
    const bool seen = isVisible() && !(window()->windowState() & Qt::WindowMinimized);
    if (seen == m_frames.isActive())
        return;
    if (seen) {
        m_frames.start();
        m_places.start();
    } else {
        m_frames.stop();
        m_places.stop();
    }
    for (auto& [id, orb] : m_orbs) {
        if (seen)
            orb.loop->start();
        else
            orb.loop->stop();
    }
}

void InboxZeroView::syncOrbs()
{
    if (!isVisible())
        return;
    const QList<TerminalSession*> sessions = m_windowModel.terminalSessions();
    QSet<QUuid> present;
    for (int index = 0; index < sessions.size(); ++index) {
        TerminalSession* session = sessions.at(index);
        present.insert(session->id());
        if (m_orbs.contains(session->id()))
            continue;
        Orb orb;
        orb.loop = std::make_unique<OrbActivityLoop>(*session, seedOf(index));
        if (m_frames.isActive())
            orb.loop->start();
        m_orbs.emplace(session->id(), std::move(orb));
    }
    for (auto it = m_orbs.begin(); it != m_orbs.end();) {
        if (present.contains(it->first))
            ++it;
        else
            it = m_orbs.erase(it);
    }
}

void InboxZeroView::replace()
{
    const QDateTime now = TerminalSession::now();
    const QList<TerminalSession*> sessions = m_windowModel.terminalSessions();
    for (int index = 0; index < sessions.size(); ++index) {
        auto it = m_orbs.find(sessions.at(index)->id());
        if (it == m_orbs.end())
            continue;
        const double idle = OrbPlacement::quietSeconds(sessions.at(index)->lastContentChangeAt(), now);
        const OrbPlacement target = OrbPlacement::place(
            {idle, index, int(sessions.size()), QSizeF(size()), baseDiameter, minScale, fullIdle});
        Orb& orb = it->second;
        orb.from = orb.movedAt.isValid() ? currentPlacement(orb, now) : target;
        orb.to = target;
        orb.movedAt = now;
    }
    update();
}

OrbPlacement InboxZeroView::currentPlacement(const Orb& orb, const QDateTime& now) const
{
    const double elapsed = orb.movedAt.msecsTo(now) / 1000.0;
    const double k = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(std::clamp(elapsed / glideSeconds, 0.0, 1.0));
    return {orb.from.centre + (orb.to.centre - orb.from.centre) * k, orb.from.side + (orb.to.side - orb.from.side) * k};
}

void InboxZeroView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QDateTime now = TerminalSession::now();
    const QList<TerminalSession*> sessions = m_windowModel.terminalSessions();
    for (int index = 0; index < sessions.size(); ++index) {
        const auto it = m_orbs.find(sessions.at(index)->id());
        if (it != m_orbs.end())
            paintOrb(painter, *sessions.at(index), it->second, seedOf(index), now);
    }
}

void InboxZeroView::paintOrb(QPainter& painter, const TerminalSession& session, const Orb& orb, double seed,
                             const QDateTime& now) const
{
    const OrbTraits traits = orbTraits(session.id());
    const double pulse = OrbShape::pulse(OrbPlacement::quietSeconds(session.lastContentChangeAt(), now));
    const double T = (now.toMSecsSinceEpoch() / 1000.0 - clockOrigin + seed) * traits.speed;
    const OrbPlacement placement = currentPlacement(orb, now);
    const double side = placement.side;
    const double scale = OrbShape::scale(T, pulse, traits.breathRate);

    painter.save();
    painter.translate(placement.centre);
    painter.save();
    painter.scale(scale, scale);
    QPainterPath circle;
    circle.addEllipse(QPointF(0, 0), side / 2, side / 2);
    painter.setClipPath(circle);
    // Each mesh point lights the disc with its own soft spot; a sharper orb has smaller spots.
    const double spot = side * (0.35 + OrbShape::blurRadius(pulse) / 60.0);
    const OrbShape::Mesh mesh = OrbShape::meshPoints(T, pulse);
    const auto& colours = OrbShape::meshColors();
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < mesh.size(); ++i) {
        const QPointF point((mesh[i].x() - 0.5) * side, (mesh[i].y() - 0.5) * side);
        const QColor colour = adjusted(colours[i], traits);
        QRadialGradient gradient(point, spot);
        gradient.setColorAt(0, colour);
        QColor clear = colour;
        clear.setAlphaF(0);
        gradient.setColorAt(1, clear);
        painter.setBrush(gradient);
        painter.drawEllipse(point, spot, spot);
    }
    painter.restore();

    const auto shownAt = orb.loop->descriptionShownAt();
    const auto description = orb.loop->activityDescription();
    if (shownAt && description) {
        if (const auto opacity = ActivityLabel::opacity(shownAt->msecsTo(now) / 1000.0)) {
            QFont font = this->font();
            font.setPointSizeF(ActivityLabel::fontSize);
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            painter.setOpacity(*opacity);
            const QString text = ActivityLabel::shownText(*description);
            for (const auto& glyph : ActivityLabel::layOut(text, ActivityLabel::radius,
                                                          ActivityLabel::preferredAnglePerChar, ActivityLabel::maxArcSpan)) {
                painter.save();
                painter.translate(glyph.offset);
                painter.rotate(glyph.angle + 90);
                const QRectF box(-10, -8, 20, 16);
                painter.setPen(QColor(0, 0, 0, 128));
                painter.drawText(box.translated(0, 1), Qt::AlignCenter, glyph.cluster);
                painter.setPen(Qt::white);
                painter.drawText(box, Qt::AlignCenter, glyph.cluster);
                painter.restore();
            }
        }
    }
    painter.restore();
}

} // namespace velk
