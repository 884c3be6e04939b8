#include "PromptPublisher.h"

#include "Log.h"

#include <VelkSync/RecordFields.h>

#include <QPointer>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

using Kind = sync::AttentionPromptRecord::Kind;
using Source = sync::AttentionPromptRecord::Source;

// The category a kind of signal is shown under; the prompt's kind follows from it and the program.
QString categoryLabel(AttentionKind kind)
{
    switch (kind) {
    case AttentionKind::yesNo: return u"Yes/No"_s;
    case AttentionKind::password: return u"Password"_s;
    case AttentionKind::confirmation: return u"Confirm"_s;
    case AttentionKind::interactiveMenu: return u"Select"_s;
    case AttentionKind::generalInput: return u"Input"_s;
    case AttentionKind::processError: return u"Error"_s;
    }
    return u"Input"_s;
}

Source promptSource(AttentionSignal::Source source)
{
    switch (source) {
    case AttentionSignal::Source::pattern: return Source::pattern;
    case AttentionSignal::Source::heuristic: return Source::heuristic;
    case AttentionSignal::Source::llm: return Source::llm;
    case AttentionSignal::Source::explicitRequest: return Source::pattern;
    }
    return Source::pattern;
}

} // namespace

PromptPublisher::PromptPublisher(sync::SyncDatabase database, QObject* parent)
    : QObject(parent)
    , m_database(std::move(database))
{
}

sync::AttentionPromptRecord PromptPublisher::promptRecord(const AttentionSignal& signal, const QUuid& sessionId,
                                                          const QUuid& promptId)
{
    sync::AttentionPromptRecord record;
    record.promptId = promptId;
    record.sessionId = sessionId;
    const std::optional<QStringView> context =
        signal.programContext ? std::optional<QStringView>(*signal.programContext) : std::nullopt;
    record.kind = sync::AttentionPromptRecord::kindFor(categoryLabel(signal.kind), context);
    record.source = promptSource(signal.source);
    record.trigger = signal.question.value_or(signal.triggerLine);
    record.choices = signal.options;
    // An ssh or agent password prompt takes the program's kind, but what the user types is no less secret.
    record.requiresPassword =
        record.kind == Kind::password || record.kind == Kind::sudo || signal.kind == AttentionKind::password;
    record.createdAt = signal.detectedAt;
    return record;
}

sync::SyncRecord PromptPublisher::resolvedRecord(sync::SyncRecord prompt, ResolvedBy by)
{
    prompt.fields.insert(u"resolvedAt"_s, sync::RecordFields::dateValue(QDateTime::currentDateTimeUtc()));
    prompt.fields.insert(u"resolvedBy"_s, sync::toString(by));
    return prompt;
}

void PromptPublisher::publish(const AttentionSignal& signal, const QUuid& sessionId)
{
    if (m_prompts.contains(signal.id))
        return;
    const QUuid promptId = QUuid::createUuid();
    m_prompts.insert(signal.id, Prompt{promptId, sessionId, true, std::nullopt});
    save(signal.id, promptRecord(signal, sessionId, promptId));
}

void PromptPublisher::resolve(const QUuid& signalId, ResolvedBy by)
{
    const auto found = m_prompts.find(signalId);
    if (found == m_prompts.end() || found->resolveWhenSaved)
        return;
    if (found->saving) {
        found->resolveWhenSaved = by;
        return;
    }
    const QUuid promptId = found->promptId;
    m_prompts.erase(found);
    markResolved(promptId, by);
}

void PromptPublisher::resolveSession(const QUuid& sessionId)
{
    QList<QUuid> signalIds;
    for (auto it = m_prompts.cbegin(); it != m_prompts.cend(); ++it)
        if (it->sessionId == sessionId)
            signalIds.append(it.key());
    for (const QUuid& signalId : std::as_const(signalIds))
        resolve(signalId, ResolvedBy::sessionEnded);
}

std::optional<QUuid> PromptPublisher::signalOf(const QUuid& promptId) const
{
    for (auto it = m_prompts.cbegin(); it != m_prompts.cend(); ++it)
        if (it->promptId == promptId && !it->resolveWhenSaved)
            return it.key();
    return std::nullopt;
}

void PromptPublisher::release(const QUuid& signalId)
{
    m_prompts.remove(signalId);
}

QCoro::Task<void> PromptPublisher::save(QUuid signalId, sync::AttentionPromptRecord record)
{
    const QPointer<PromptPublisher> self(this);
    const InFlightCount::Token counted = m_inFlight.enter();
    const sync::SyncDatabase database = m_database;
    auto saving = database.save(record.toSyncRecord());
    const auto saved = co_await saving;
    if (!self)
        co_return;
    if (!saved)
        qCWarning(lcCloudSync).noquote() << u"PromptPublisher save failed: "_s + saved.error().message;
    const auto found = m_prompts.find(signalId);
    if (found == m_prompts.end() || found->promptId != record.promptId)
        co_return; // released meanwhile
    found->saving = false;
    if (!found->resolveWhenSaved)
        co_return;
    const ResolvedBy by = *found->resolveWhenSaved;
    m_prompts.erase(found);
    // A prompt that never reached the server has nothing to resolve.
    if (saved)
        co_await markResolved(record.promptId, by);
}

QCoro::Task<void> PromptPublisher::markResolved(QUuid promptId, ResolvedBy by)
{
    const QPointer<PromptPublisher> self(this);
    const InFlightCount::Token counted = m_inFlight.enter();
    const sync::SyncDatabase database = m_database;
    auto fetching = database.fetch(QString::fromLatin1(sync::AttentionPromptRecord::recordType),
                                   sync::RecordFields::uuidText(promptId));
    const auto fetched = co_await fetching;
    if (!fetched) {
        if (self)
            qCWarning(lcCloudSync).noquote() << u"PromptPublisher resolve failed: "_s + fetched.error().message;
        co_return;
    }
    auto saving = database.save(resolvedRecord(*fetched, by));
    const auto saved = co_await saving;
    if (!saved && self)
        qCWarning(lcCloudSync).noquote() << u"PromptPublisher resolve failed: "_s + saved.error().message;
}

} // namespace velk
