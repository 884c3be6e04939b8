#include "SidebarRowSlides.h"

#include "EasedValue.h"
#include "SidebarRow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace velk {

SidebarRowSlides::SidebarRowSlides(QWidget& list)
    : QWidget(&list)
    , m_list(list)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    list.installEventFilter(this);
}

QPoint SidebarRowSlides::placeOf(const SidebarRow& row) const
{
    return row.mapTo(&m_list, QPoint(0, 0));
}

QPoint SidebarRowSlides::drawnAt(const SidebarRow& row) const
{
    const QPoint place = placeOf(row);
    const auto slide = m_slides.constFind(const_cast<SidebarRow*>(&row));
    if (slide == m_slides.cend())
        return place;
    // Bound for where the row stands now, so a list laid out again on the way still ends right.
    const qreal progress = slide->progress->value();
    return (QPointF(slide->from) + QPointF(place - slide->from) * progress).toPoint();
}

SidebarRowSlides::Places SidebarRowSlides::placesOf(const QList<SidebarRow*>& rows) const
{
    Places places;
    if (!m_list.isVisible())
        return places;
    for (SidebarRow* row : rows)
        if (row->isVisible() && m_list.isAncestorOf(row))
            places.insert(row, drawnAt(*row));
    return places;
}

bool SidebarRowSlides::isSliding() const
{
    return !m_slides.isEmpty();
}

void SidebarRowSlides::slideFrom(const Places& before, const QList<SidebarRow*>& rows)
{
    QSet<SidebarRow*> listed(rows.cbegin(), rows.cend());
    for (SidebarRow* row : m_slides.keys())
        if (!listed.contains(row))
            end(row);
    if (before.isEmpty() || !m_list.isVisible())
        return;
    // The rows' new places are known once the sections and the list are laid out, which would
    // otherwise happen only after this frame is drawn with the rows already there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect inSight = m_list.visibleRegion().boundingRect();
    for (SidebarRow* row : rows) {
        const auto was = before.constFind(row);
        if (was == before.cend() || !row->isVisible() || !m_list.isAncestorOf(row))
            continue;
        const QPoint now = placeOf(*row);
        if (const auto slide = m_slides.constFind(row); slide != m_slides.cend() && slide->to == now)
            continue;
        const bool seen = inSight.intersects(QRect(*was, row->size())) || inSight.intersects(QRect(now, row->size()));
        if (*was == now || !seen)
            end(row);
        else
            start(*row, *was, now);
    }
}

void SidebarRowSlides::start(SidebarRow& row, QPoint from, QPoint to)
{
    Slide& slide = m_slides[&row];
    // The picture is of the row as it shows at its new place, without the veil of an earlier slide.
    if (slide.veil)
        row.setGraphicsEffect(nullptr);
    slide.row = &row;
    slide.from = from;
    slide.to = to;
    // Drawn without a background of its own, as the row shows on the list.
    const qreal ratio = row.devicePixelRatioF();
    QPixmap picture(row.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    row.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    slide.picture = picture;
    auto* veil = new QGraphicsOpacityEffect(&row);
    veil->setOpacity(0);
    row.setGraphicsEffect(veil);
    slide.veil = veil;
    setGeometry(m_list.rect());
    raise();
    show();
    if (!slide.progress) {
        slide.progress = new EasedValue(*this, duration);
        connect(slide.progress, &EasedValue::changed, this, [this, key = &row](qreal progress) {
            update();
            if (progress >= 1)
                end(key);
        });
    }
    slide.progress->jumpTo(0);
    slide.progress->setTarget(1);
}

void SidebarRowSlides::end(SidebarRow* row)
{
    const auto slide = m_slides.constFind(row);
    if (slide == m_slides.cend())
        return;
    if (slide->row && slide->veil && slide->row->graphicsEffect() == slide->veil)
        slide->row->setGraphicsEffect(nullptr);
    // Its own signal may be what ends the slide.
    slide->progress->disconnect(this);
    slide->progress->deleteLater();
    m_slides.erase(slide);
    if (m_slides.isEmpty())
        hide();
    update();
}

void SidebarRowSlides::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const Slide& slide : std::as_const(m_slides))
        if (slide.row && slide.row->isVisible())
            painter.drawPixmap(drawnAt(*slide.row), slide.picture);
}

bool SidebarRowSlides::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_list && event->type() == QEvent::Resize && isSliding())
        setGeometry(m_list.rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace velk
