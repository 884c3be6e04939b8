#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace velk {

// A stream of texts that ends: each element is the whole text so far and replaces the one before.
// The consumer owns the stream and listens to textReceived and finished; cancel() or deleting the
// stream ends it from the consumer's side, which stops the producer through its termination
// handler. Elements and the end arrive from the event loop, never inside the call that returned
// the stream, so a consumer that connects right after that call misses nothing. GUI thread only.
class LLMTextStream : public QObject {
    Q_OBJECT
public:
    explicit LLMTextStream(QObject* parent = nullptr);
    ~LLMTextStream() override;

    // True once finished has been emitted.
    bool isFinished() const { return m_state == State::finished; }
    // The producer could not complete the text: the last element, if any, is only part of it.
    bool hasFailed() const { return m_failed; }
    // Ends the stream without a finished signal; elements not yet delivered are dropped.
    void cancel();

    // The producer's side. Both do nothing once the stream has ended or was cancelled.
    void yieldText(const QString& text);
    void finish();
    // Ends the stream as finish() does, marked as failed.
    void fail();
    // Runs once when the stream ends, by finishing or from the consumer's side; at once when it has.
    void setOnTermination(std::function<void()> handler);

Q_SIGNALS:
    void textReceived(const QString& text);
    void finished();

private:
    enum class State { open, finishing, finished, cancelled };

    void scheduleDelivery();
    void deliver();
    void terminate();

    State m_state = State::open;
    bool m_failed = false;
    QStringList m_pending;
    bool m_deliveryScheduled = false;
    std::function<void()> m_onTermination;
};

} // namespace velk
