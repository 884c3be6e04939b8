#pragma once

#include <QObject>

namespace velk {

// Whether the server behind a network backend answers, as its last probe or request showed. It
// starts reachable, as a new backend does. Each change is announced, and so is each probe's answer,
// so that whoever shows the state or waits to ask the server again can follow it. GUI thread.
class ServerReachability : public QObject {
    Q_OBJECT
public:
    bool isReachable() const { return m_reachable; }

    // A request the server did not serve.
    void recordFailure();
    void recordProbe(bool reachable);

Q_SIGNALS:
    void changed(bool reachable);
    void probed(bool reachable);

private:
    void set(bool reachable);

    bool m_reachable = true;
};

} // namespace velk
