#pragma once

#include <Velk/Detection/OllamaError.h>

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace velk {

class LLMHttpTransfer;

// One progress line of a model download, as the server wrote it; the backend gives the fields no meaning.
struct PullProgress {
    QString status;
    std::optional<qint64> completed;
    std::optional<qint64> total;

    friend bool operator==(const PullProgress&, const PullProgress&) = default;
};

// A model download in progress: progress values in the server's order, then finished() once the server
// reported success and closed the reply, or failed() with the server's error, a bad status or the HTTP
// client's failure. Signals come from the event loop, never inside the call that made the stream. The
// consumer owns it; cancel() or deleting it stops the download without another signal. GUI thread.
class OllamaPullStream : public QObject {
    Q_OBJECT
public:
    // Without a base URL the stream fails with notReachable, sending nothing. Downloads go through one
    // network session shared by the whole process.
    OllamaPullStream(const std::optional<QUrl>& baseURL, QString model, HttpLimits limits, QObject* parent = nullptr);
    ~OllamaPullStream() override;

    const QString& model() const { return m_model; }
    bool isFinished() const { return m_state != State::running; }
    void cancel();

Q_SIGNALS:
    void progressReceived(const velk::PullProgress& progress);
    void finished();
    void failed(const velk::OllamaFailure& failure);

private:
    enum class State { running, ended, cancelled };

    void start(const QUrl& baseURL);
    void checkStatus();
    void readLine(const QByteArray& line);
    void transferEnded();
    void succeed();
    void fail(const OllamaFailure& failure);
    void stopTransfer();

    QString m_model;
    HttpLimits m_limits;
    State m_state = State::running;
    bool m_reportedSuccess = false;
    LLMHttpTransfer* m_transfer = nullptr;
};

} // namespace velk
