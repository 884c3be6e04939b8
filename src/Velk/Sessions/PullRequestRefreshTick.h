#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace velk {

// One timer that every session's pull-request refresh follows, so twenty idle tabs wake the
// application once per period instead of twenty times. It runs only while someone listens.
class PullRequestRefreshTick : public QObject {
    Q_OBJECT

public:
    // Sessions whose pull request can change look again every period (a minute). The others (a
    // folder outside any repository, an origin on neither host, the host's tool not installed) look
    // every tenth, in case that changed without a prompt announcing a folder again.
    static PullRequestRefreshTick& often();
    static PullRequestRefreshTick& seldom();
    // Sets the period of both ticks (seldom stays ten times often); tests shorten it.
    static void setPeriod(std::chrono::milliseconds often);

    template<typename Functor>
    QMetaObject::Connection subscribe(QObject* receiver, Functor&& functor)
    {
        const auto connection = connect(this, &PullRequestRefreshTick::tick, receiver, std::forward<Functor>(functor));
        if (!m_timer.isActive())
            m_timer.start();
        return connection;
    }

Q_SIGNALS:
    void tick();

private:
    explicit PullRequestRefreshTick(std::chrono::milliseconds period);
    void fire();

    QTimer m_timer;
};

} // namespace velk
