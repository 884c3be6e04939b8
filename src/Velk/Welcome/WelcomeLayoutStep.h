#pragma once

#include <QWidget>

namespace velk {

class WelcomeCard;
class WindowSessionModel;

// The fourth welcome page: two cards with drawn previews, tabs across the top or down the side. A
// click moves the window's tabs at once and stores the layout for later windows.
class WelcomeLayoutStep : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeLayoutStep(WindowSessionModel& window, QWidget* parent = nullptr);

private:
    WelcomeCard* optionCard(bool vertical, const QString& title, const QString& caption);
    void showSelection();

    WindowSessionModel& m_window;
    WelcomeCard* m_horizontal = nullptr;
    WelcomeCard* m_vertical = nullptr;
};

} // namespace velk
