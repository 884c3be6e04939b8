#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace velk {

class TypingPause;

// Tells the typing pause of every key typed into Velk, with the display server's time stamp, before
// any control gets it. Under X11 the key is seen as the window system hands it over, since the key
// events Qt makes of it carry no time stamp; elsewhere, as it reaches one of Velk's windows.
// Installed once on the application; GUI thread.
class TypingWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit TypingWatch(TypingPause& pause, QObject* parent = nullptr);
    ~TypingWatch() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    TypingPause& m_pause;
};

} // namespace velk
