#pragma once

#include "TriagePillPresenter.h"

#include <QAbstractButton>

namespace velk {

class WindowSessionModel;

// The top bar's pill that shows the window's triage view, with the number of its terminals that
// need the user. It has no key of its own: the menu command carries the shortcut.
class TriagePillButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit TriagePillButton(WindowSessionModel& window, QWidget* parent = nullptr);

    TriagePillPresenter presenter() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QFont badgeFont() const;
    int badgeWidth() const;

    WindowSessionModel& m_window;
};

} // namespace velk
