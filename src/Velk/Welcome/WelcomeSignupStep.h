#pragma once

#include <QWidget>

namespace velk {

class WindowSessionModel;

// The sixth welcome page: one email per release, given on the product's own signup page, which
// opens in the desktop's browser. Without a signup address for this installation the page has no
// button.
class WelcomeSignupStep : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeSignupStep(WindowSessionModel& window, QWidget* parent = nullptr);
};

} // namespace velk
