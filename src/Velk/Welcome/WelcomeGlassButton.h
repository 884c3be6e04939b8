#pragma once

#include <QAbstractButton>

namespace velk {

// The onboarding's capsule button: a prominent one is a solid capsule of the primary text colour
// with its title in the page's background colour, a plain one clear glass with primary text; a
// large one is bigger and at least 200 px wide.
class WelcomeGlassButton : public QAbstractButton {
    Q_OBJECT

public:
    WelcomeGlassButton(const QString& title, bool prominent, bool large, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    bool m_prominent;
    bool m_large;
};

} // namespace velk
