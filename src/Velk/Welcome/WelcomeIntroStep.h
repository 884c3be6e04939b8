#pragma once

#include <QWidget>

namespace velk {

class WindowSessionModel;

// The first welcome page: the application's icon, a greeting and three rows on what Velk does,
// their symbols in the window's theme colour.
class WelcomeIntroStep : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeIntroStep(WindowSessionModel& window, QWidget* parent = nullptr);

private:
    QWidget* featureRow(const QString& symbol, const QString& title, const QString& detail);

    WindowSessionModel& m_window;
};

} // namespace velk
