#pragma once

#include "OrbPlacement.h"

#include <QDateTime>
#include <QRegion>
#include <map>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <memory>

namespace velk {

class OrbActivityLoop;
class TerminalSession;
class WindowSessionModel;

// The triage screen of a window none of whose terminals waits: one animated orb per terminal that
// drifts out and shrinks as its screen stays quiet, swells when it changes and now and then shows
// what the terminal is doing. Places are recomputed once a second and glided to; the drawing follows
// the display's frames. Nothing runs while the view is hidden or its window minimised, nor once every
// terminal has long been quiet and nothing moves: the orbs then rest, drawn still, until a terminal's
// screen changes.
class InboxZeroView : public QWidget {
    Q_OBJECT
public:
    static constexpr double fullIdle = 30;
    static constexpr double baseDiameter = 140;
    static constexpr double minScale = 0.45;

    explicit InboxZeroView(WindowSessionModel& windowModel, QWidget* parent = nullptr);
    ~InboxZeroView() override;

    // Whether the frame clock runs; false whenever nothing of the view can be seen, and while the
    // orbs rest.
    bool isAnimating() const { return m_frames.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Orb {
        std::unique_ptr<OrbActivityLoop> loop;
        OrbPlacement from;
        OrbPlacement to;
        QDateTime movedAt;
    };

    void syncOrbs();
    void replace();
    void nextFrame();
    // Every orb drifted out long ago, no glide under way and no label shown.
    bool isSettled(const QDateTime& now) const;
    // What the orbs and their labels cover now.
    QRegion orbRegion(const QDateTime& now) const;
    void updateRunning();
    OrbPlacement currentPlacement(const Orb& orb, const QDateTime& now) const;
    void paintOrb(QPainter& painter, const TerminalSession& session, const Orb& orb, double seed,
                  const QDateTime& now) const;

    WindowSessionModel& m_windowModel;
    std::map<QUuid, Orb> m_orbs;
    QTimer m_frames{this};
    QTimer m_places{this};
    QWidget* m_watchedWindow = nullptr;
    QRegion m_painted;
    bool m_resting = false;
};

} // namespace velk
