#pragma once

#include <VelkSync/TabTint.h>

#include <QList>
#include <QWidget>

#include <optional>

namespace velk {

class WindowSessionModel;
class WelcomeSwatch;

// The fifth welcome page: nine swatches, no colour and the eight tab colours. A click colours the
// window, its chrome and every tab it holds, and stores the colour new tabs start with. The ring
// starts on the stored colour, not on the window's, and then follows this page's clicks only.
class WelcomeThemeStep : public QWidget {
    Q_OBJECT

public:
    WelcomeThemeStep(WindowSessionModel& window, std::optional<sync::TabTint> selected, QWidget* parent = nullptr);

    std::optional<sync::TabTint> selected() const { return m_selected; }
    void select(std::optional<sync::TabTint> tint);

private:
    WindowSessionModel& m_window;
    std::optional<sync::TabTint> m_selected;
    QList<WelcomeSwatch*> m_swatches;
};

} // namespace velk
