/*
 * Keeps one orb per terminal of the window and animates them with two timers: a slow one picks
 * each orb's target from how long its terminal has been quiet, a fast one repaints the orbs along
 * their glide. Showing the view or changing the tabs runs syncOrbs, replace and updateRunning in
 * that order, since replace places only orbs that exist and updateRunning starts their loops. The
 * timers and the description loops start and stop together. Once all is still, m_resting stops
 * them, until a screen change, a tab change or a new show clears it.
 */
#include "InboxZeroView.h"

#include "ActivityLabel.h"
#include "OrbActivityLoop.h"
#include "OrbShape.h"
#include "OrbTraits.h"

#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr auto frameInterval = 16ms;
constexpr auto placeInterval = 1s;
constexpr double glideSeconds = 1.5;
// Once every terminal has been quiet this much longer than an orb takes to drift out, the picture
// rests: the frame clock and the description loops stop until a terminal's screen changes.
constexpr double restAfterIdleSeconds = 10;
constexpr double meshResolution = 0.5;
// How far past its square an orb swells at most, and past its circle a label's letters reach.
constexpr double maxSwell = 1.2;
constexpr double labelReach = 14;
// Seconds between the animation clock's origin (1 January 2001, UTC) and the Unix epoch.
constexpr double clockOrigin = 978'307'200.0;

// The tolerance absorbs rounding in recomputed places. Without it replace could restart the glide
// of an orb whose target has not really moved, and isSettled would keep waiting.
bool samePlace(const OrbPlacement& a, const OrbPlacement& b)
{
    constexpr double tolerance = 0.01;
    return std::abs(a.side - b.side) < tolerance && (a.centre - b.centre).manhattanLength() < tolerance;
}

// Spaces the orbs apart by terminal index (0, 1.73, 3.46 and so on), so that the animation and the
// first descriptions of neighbours do not coincide.
double seedOf(int index)
{
    return index * 1.73;
}

QColor adjusted(QColor colour, const OrbTraits& traits)
{
    float hue = 0, saturation = 0, value = 0, alpha = 0;
    colour.getHsvF(&hue, &saturation, &value, &alpha);
    // Adding a full turn before the remainder keeps a negative shift in range: hue 10 shifted by
    // -30 becomes 340, and 350 shifted by 30 wraps to 20.
    hue = float(std::fmod(hue * 360.0 + traits.hueShift + 360.0, 360.0) / 360.0);
    saturation = float(std::clamp(saturation * traits.saturation, 0.0, 1.0));
    return QColor::fromHsvF(hue, saturation, value, alpha);
}

// The orb's colours over its square, drawn at half its pixels: each mesh point lights the square with
// its own soft spot, a sharper orb having smaller spots.
QImage meshImage(const OrbTraits& traits, double phase, double pulse, double devicePixels)
{
    // A side of 140 device pixels gives a 70-pixel image; the floor of 8 keeps the image valid for
    // a tiny orb.
    const int pixels = std::max(8, int(std::ceil(devicePixels * meshResolution)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double spot = pixels * (0.35 + OrbShape::blurRadius(pulse) / 60.0);
    const OrbShape::Mesh mesh = OrbShape::meshPoints(phase, pulse);
    const auto& colours = OrbShape::meshColors();
    for (std::size_t i = 0; i < mesh.size(); ++i) {
        const QPointF point(mesh[i].x() * pixels, mesh[i].y() * pixels);
        const QColor colour = adjusted(colours[i], traits);
        QRadialGradient gradient(point, spot);
        gradient.setColorAt(0, colour);
        QColor clear = colour;
        clear.setAlphaF(0);
        gradient.setColorAt(1, clear);
        painter.setBrush(gradient);
        painter.drawEllipse(point, spot, spot);
    }
    return image;
}

} // namespace

InboxZeroView::InboxZeroView(WindowSessionModel& windowModel, QWidget* parent)
    : QWidget(parent)
    , m_windowModel(windowModel)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Where the keyboard rests while nothing waits, so that it is never on nothing: a screen reader
    // says that nothing waits.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(u"No terminal is waiting"_s);
    m_frames.setInterval(frameInterval);
    m_places.setInterval(placeInterval);
    connect(&m_frames, &QTimer::timeout, this, &InboxZeroView::nextFrame);
    connect(&m_places, &QTimer::timeout, this, &InboxZeroView::replace);
    connect(&m_windowModel, &WindowSessionModel::tabsChanged, this, [this] {
        m_resting = false;
        syncOrbs();
        replace();
        updateRunning();
    });
    // Only a resting view needs waking here: while the timers run, the next replace picks the
    // change up by itself.
    connect(&m_windowModel.store(), &SessionStore::screenChanged, this, [this](const QUuid& id) {
        if (!m_resting || !m_orbs.contains(id))
            return;
        m_resting = false;
        replace();
        updateRunning();
    });
}

InboxZeroView::~InboxZeroView() = default;

void InboxZeroView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Minimising is reported to the top-level window, not to this child, so the view filters that
    // window's events. The window differs from the last one if the view was moved in between, and
    // the filter then moves along.
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    m_resting = false;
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
    const bool seen = isVisible() && !(window()->windowState() & Qt::WindowMinimized) && !m_resting;
    // The frame clock's state doubles as the record of whether things run, so a repeated call does
    // not restart the timers.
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
        // The empty source makes the loop use the shared LocalLLM backend. The loop has two
        // owners, the map and its QObject parent, without a double delete: m_orbs is destroyed
        // before the QWidget base deletes its children, and a dying QObject leaves its parent's
        // list.
        orb.loop = std::make_unique<OrbActivityLoop>(*session, seedOf(index), OrbActivityLoop::BackendSource{}, this);
        // updateRunning returns early when the clock already runs, so an orb added then must be
        // started here.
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
        // An orb already headed where it belongs keeps its glide, so one that has arrived stays still.
        if (orb.movedAt.isValid() && samePlace(orb.to, target))
            continue;
        // A new orb appears at its target at once. One caught mid-glide starts from where it is
        // drawn now, as targets can change each second while a glide takes 1.5 s; starting from
        // the old target would make it jump.
        orb.from = orb.movedAt.isValid() ? currentPlacement(orb, now) : target;
        orb.to = target;
        orb.movedAt = now;
    }
    update();
}

void InboxZeroView::nextFrame()
{
    const QDateTime now = TerminalSession::now();
    // Only where an orb is or was a frame ago: the rest of the view stays as it is.
    const QRegion region = orbRegion(now);
    // The previous region is included so that the place an orb has just left is wiped too.
    update(region.united(m_painted));
    m_painted = region;
    // The repaint requested above is only queued, so the final still picture is drawn even though
    // the clock stops here.
    if (isSettled(now)) {
        m_resting = true;
        updateRunning();
    }
}

// A terminal without an orb does not hold the view awake, so a view with no orbs settles at once.
// Otherwise each orb needs 40 s of quiet (30 to drift out plus 10), a finished glide and a faded
// label; stopping sooner would freeze a label half shown.
bool InboxZeroView::isSettled(const QDateTime& now) const
{
    const QList<TerminalSession*> sessions = m_windowModel.terminalSessions();
    for (const TerminalSession* session : sessions) {
        const auto it = m_orbs.find(session->id());
        if (it == m_orbs.end())
            continue;
        const Orb& orb = it->second;
        if (OrbPlacement::quietSeconds(session->lastContentChangeAt(), now) < fullIdle + restAfterIdleSeconds)
            return false;
        if (orb.movedAt.isValid() && orb.movedAt.msecsTo(now) < glideSeconds * 1000)
            return false;
        if (const auto shownAt = orb.loop->descriptionShownAt();
            shownAt && ActivityLabel::opacity(shownAt->msecsTo(now) / 1000.0))
            return false;
    }
    return true;
}

QRegion InboxZeroView::orbRegion(const QDateTime& now) const
{
    QRegion region;
    for (const auto& [id, orb] : m_orbs) {
        const OrbPlacement placement = currentPlacement(orb, now);
        // The larger of orb and label wins: a side of 140 reaches 70 * 1.2 + 2 = 86, while a side
        // of 63 swells only to 37.8, so the label's 56 + 14 + 2 = 72 counts.
        const double reach = std::max(placement.side / 2 * maxSwell, ActivityLabel::radius + labelReach) + 2;
        region += QRectF(placement.centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).toAlignedRect();
    }
    return region;
}

OrbPlacement InboxZeroView::currentPlacement(const Orb& orb, const QDateTime& now) const
{
    const double elapsed = orb.movedAt.msecsTo(now) / 1000.0;
    // One second into a glide the progress is 0.67 and the eased k about 0.78. The clamp holds the
    // orb at its target after 1.5 s, so no separate step has to end a glide.
    const double k = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(std::clamp(elapsed / glideSeconds, 0.0, 1.0));
    return {orb.from.centre + (orb.to.centre - orb.from.centre) * k, orb.from.side + (orb.to.side - orb.from.side) * k};
}

void InboxZeroView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QDateTime now = TerminalSession::now();
    const QList<TerminalSession*> sessions = m_windowModel.terminalSessions();
    // Walks the window's terminals rather than the map, which is sorted by id, since the seed
    // comes from the terminal's index. Later terminals paint over earlier ones.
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
    // Time comes from the wall clock rather than a frame count, so late or dropped frames do not
    // slow the motion.
    const double T = (now.toMSecsSinceEpoch() / 1000.0 - clockOrigin + seed) * traits.speed;
    const OrbPlacement placement = currentPlacement(orb, now);
    const double side = placement.side;
    const double scale = OrbShape::scale(T, pulse, traits.breathRate);

    painter.save();
    painter.translate(placement.centre);
    // This inner save confines the swelling to the disc: the label, drawn after the matching
    // restore, keeps its size and radius.
    painter.save();
    painter.scale(scale, scale);
    // The soft colours are drawn small and stretched over the disc, whose edge stays sharp: a clip
    // path and full-size gradients cost a busy core at the display's frame rate.
    const QImage colours = meshImage(traits, T, pulse, side * painter.device()->devicePixelRatioF());
    QBrush brush(colours);
    QTransform toDisc;
    toDisc.translate(-side / 2, -side / 2);
    // The scale applies to image pixels first, then the shift: for a side of 140 and a 70-pixel
    // image, pixel 35 doubles to 70 and lands on the centre.
    toDisc.scale(side / colours.width(), side / colours.height());
    brush.setTransform(toDisc);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawEllipse(QPointF(0, 0), side / 2, side / 2);
    painter.restore();

    const auto shownAt = orb.loop->descriptionShownAt();
    const auto description = orb.loop->activityDescription();
    if (shownAt && description) {
        if (const auto opacity = ActivityLabel::opacity(shownAt->msecsTo(now) / 1000.0)) {
            QFont font = this->font();
            font.setPointSizeF(ActivityLabel::fontSize);
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            // Lasts until the outer restore, so the next orb is painted at full strength again.
            painter.setOpacity(*opacity);
            const QString text = ActivityLabel::shownText(*description);
            // White letters over a dark halo on the dark canvas; on the light canvas, where white
            // would all but vanish, the primary text colour over a light halo.
            const Appearance appearance = appearanceOf(palette());
            const bool light = appearance == Appearance::light;
            const QColor ink = light ? Palette::textPrimary().resolve(appearance) : QColor(Qt::white);
            const QColor halo = light ? QColor(255, 255, 255, 200) : QColor(0, 0, 0, 128);
            for (const auto& glyph : ActivityLabel::layOut(text, ActivityLabel::radius,
                                                          ActivityLabel::preferredAnglePerChar, ActivityLabel::maxArcSpan)) {
                painter.save();
                painter.translate(glyph.offset);
                // The letter at the top, at -90 degrees, stands upright; one at -155 leans 65
                // degrees to the left. Local "down" therefore points to the orb's centre, and the
                // halo, one unit lower, falls inward.
                painter.rotate(glyph.angle + 90);
                const QRectF box(-10, -8, 20, 16);
                painter.setPen(halo);
                painter.drawText(box.translated(0, 1), Qt::AlignCenter, glyph.cluster);
                painter.setPen(ink);
                painter.drawText(box, Qt::AlignCenter, glyph.cluster);
                painter.restore();
            }
        }
    }
    painter.restore();
}

} // namespace velk
