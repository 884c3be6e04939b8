#pragma once

#include <QObject>

namespace velk {

class TypingPause;

// Tells the typing pause of every key typed into Velk as it reaches one of Velk's windows, before
// the control the keyboard is on gets it. Installed once on the application; GUI thread.
class TypingWatch : public QObject {
    Q_OBJECT

public:
    explicit TypingWatch(TypingPause& pause, QObject* parent = nullptr);
    ~TypingWatch() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TypingPause& m_pause;
};

} // namespace velk
