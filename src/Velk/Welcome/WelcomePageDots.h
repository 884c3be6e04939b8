#pragma once

#include <Velk/Windows/WelcomeStep.h>

#include <QList>
#include <QWidget>

namespace velk {

// One dot per shown welcome page, the current one strong; a click on a dot (or within 4 px of it) asks
// for that page.
class WelcomePageDots : public QWidget {
    Q_OBJECT

public:
    explicit WelcomePageDots(QWidget* parent = nullptr);

    void setCurrent(WelcomeStep step);

Q_SIGNALS:
    void picked(velk::WelcomeStep step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF dotRect(int index) const;

    QList<WelcomeStep> m_steps;
    WelcomeStep m_current = WelcomeStep::intro;
};

} // namespace velk
