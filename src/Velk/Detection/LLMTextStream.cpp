/*
 * Hands a producer's texts to a consumer through queued calls on the event loop. yieldText() and
 * finish() only record what came and schedule one deliver(), which drains the list and then closes
 * the stream if the producer is done. Finishing and cancelling both go through terminate(), so the
 * handler runs on either path.
 */
#include "LLMTextStream.h"

#include <QPointer>

#include <utility>

namespace velk {

LLMTextStream::LLMTextStream(QObject* parent)
    : QObject(parent)
{
}

LLMTextStream::~LLMTextStream()
{
    cancel();
}

void LLMTextStream::cancel()
{
    if (m_state == State::finished || m_state == State::cancelled)
        return;
    m_state = State::cancelled;
    m_pending.clear();
    terminate();
}

void LLMTextStream::yieldText(const QString& text)
{
    if (m_state != State::open)
        return;
    m_pending.append(text);
    scheduleDelivery();
}

void LLMTextStream::finish()
{
    if (m_state != State::open)
        return;
    m_state = State::finishing;
    scheduleDelivery();
}

void LLMTextStream::fail()
{
    if (m_state != State::open)
        return;
    m_failed = true;
    finish();
}

void LLMTextStream::setOnTermination(std::function<void()> handler)
{
    m_onTermination = std::move(handler);
    if (m_state == State::finished || m_state == State::cancelled)
        terminate();
}

void LLMTextStream::scheduleDelivery()
{
    if (m_deliveryScheduled)
        return;
    m_deliveryScheduled = true;
    QMetaObject::invokeMethod(this, &LLMTextStream::deliver, Qt::QueuedConnection);
}

void LLMTextStream::deliver()
{
    m_deliveryScheduled = false;
    // A consumer may cancel or delete the stream from inside any of these signals.
    const QPointer<LLMTextStream> self(this);
    while (!m_pending.isEmpty() && m_state != State::cancelled) {
        const QString text = m_pending.takeFirst();
        Q_EMIT textReceived(text);
        if (!self)
            return;
    }
    if (m_state != State::finishing)
        return;
    // Set before terminate(), so a cancel() from inside the handler returns at once and finished
    // still goes out.
    m_state = State::finished;
    terminate();
    if (self)
        Q_EMIT finished();
}

void LLMTextStream::terminate()
{
    // Emptied before the call, so a handler that cancels the stream cannot run twice, and one that
    // deletes it is not destroyed while running.
    if (auto handler = std::exchange(m_onTermination, nullptr))
        handler();
}

} // namespace velk
