#pragma once

#include <QProcess>
#include <QTemporaryDir>

namespace velk::test {

// openbox managing the display in DISPLAY for the lifetime of the object, with a configuration of
// its own in a temporary folder. Windows that are minimised with it running leave the screen, as on
// a desktop; without a window manager they stay mapped.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Whether openbox announced itself on the root window.
    bool isManaging() const { return m_managing; }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    bool m_managing = false;
};

} // namespace velk::test
