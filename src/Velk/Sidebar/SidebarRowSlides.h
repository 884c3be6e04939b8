#pragma once

#include <QGraphicsEffect>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <chrono>

namespace velk {

class EasedValue;
class SidebarRow;

// Slides the rows of the sidebar's list from where they stood to where a regroup put them, from one
// section to another as well as within one. A section clips its rows, so a moving row is drawn by
// this overlay above the whole list, from a picture taken at its new place, while the row itself
// stays there unseen (it keeps taking clicks and drops). Only rows that are in sight before or after
// the move slide. It runs only while the list is on screen: hidden, every slide ends at once.
class SidebarRowSlides : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds duration{180};

    using Places = QHash<SidebarRow*, QPoint>;

    explicit SidebarRowSlides(QWidget& list);

    // Where these rows are drawn now, in the list's coordinates: the place to slide from.
    Places placesOf(const QList<SidebarRow*>& rows) const;
    // Lays the list out and slides every row of `rows` whose place differs from the one in `before`.
    void slideFrom(const Places& before, const QList<SidebarRow*>& rows);
    bool isSliding() const;
    // Where `row` is drawn now, in the list's coordinates: on its way while it slides, else its place.
    QPoint drawnAt(const SidebarRow& row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slide {
        QPointer<SidebarRow> row;
        QPoint from;
        // The place the row was bound for when the slide started.
        QPoint to;
        QPixmap picture;
        EasedValue* progress = nullptr;
        QPointer<QGraphicsEffect> veil;
    };
    QPoint placeOf(const SidebarRow& row) const;
    void start(SidebarRow& row, QPoint from, QPoint to);
    void end(SidebarRow* row);

    QWidget& m_list;
    QHash<SidebarRow*, Slide> m_slides;
};

} // namespace velk
