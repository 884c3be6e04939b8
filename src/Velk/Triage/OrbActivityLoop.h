#pragma once

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velk {

class LLMBackend;
class TerminalSession;

// The few words one inbox-zero orb shows about what its terminal is doing. While running it asks the
// language model every 25 s, after the previous answer came, for a description of the terminal's last
// screen lines; a terminal quiet for more than 30 s is "Resting" without asking. The first request
// waits 1 to 7 s depending on the orb's seed, so a window's orbs do not all ask at once. Stopping
// discards an answer still on its way. GUI thread.
class OrbActivityLoop : public QObject {
    Q_OBJECT
public:
    using BackendSource = std::function<std::shared_ptr<LLMBackend>()>;

    static constexpr int describedLines = 25;
    static constexpr double restingAfter = 30.0; // seconds
    static constexpr std::chrono::seconds interval{25};

    // Without a source the shared language-model front's effective backend is asked.
    OrbActivityLoop(TerminalSession& session, double seed, BackendSource backend = {}, QObject* parent = nullptr);

    void start();
    void stop();
    bool isRunning() const { return m_running; }

    std::optional<QString> activityDescription() const { return m_activityDescription; }
    std::optional<QDateTime> descriptionShownAt() const { return m_descriptionShownAt; }

    static std::chrono::milliseconds firstWait(double seed);

Q_SIGNALS:
    void descriptionChanged();

private:
    void describe();
    QCoro::Task<void> ask(int generation);
    void show(const QString& description);
    void scheduleNext();

    QPointer<TerminalSession> m_session;
    double m_seed;
    BackendSource m_backend;
    QTimer m_wait{this};
    bool m_running = false;
    int m_generation = 0;
    std::optional<QString> m_activityDescription;
    std::optional<QDateTime> m_descriptionShownAt;
};

} // namespace velk
