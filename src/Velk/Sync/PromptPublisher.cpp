/*
 * Keeps one entry per signal in m_prompts and moves it between saving, saved and unsent as the
 * server answers. A change or resolution that arrives during a write is noted in the entry and
 * carried out by the coroutine that ends the write, so a prompt has one write at a time while it
 * is in the map. A resolution that has left the map lives in markResolved() or, when it must wait,
 * in m_owedResolutions under the prompt's id. retryOwed() sends what is waiting in both.
 */
#include "PromptPublisher.h"

#include "Log.h"

#include <VelkSync/RecordFields.h>
#include <VelkSync/RetryDecision.h>

#include <QJsonArray>
#include <QPointer>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

using Kind = sync::AttentionPromptRecord::Kind;
using Source = sync::AttentionPromptRecord::Source;

// The category a kind of signal is shown under; the prompt's kind follows from it and the program.
QString categoryLabel(AttentionKind kind)
{
    // The text is the input from which kindFor() derives the prompt's kind, so a change of wording
    // here can change the kind that is stored.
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
    // An explicit request is recorded as a pattern, as is a value outside the enum.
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
    // The trigger line stands in only when there is no question at all; a question that is present
    // but empty is kept.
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
    // The fields are added to the record as fetched, so what else the server holds for the prompt
    // is preserved.
    prompt.fields.insert(u"resolvedAt"_s, sync::RecordFields::dateValue(QDateTime::currentDateTimeUtc()));
    prompt.fields.insert(u"resolvedBy"_s, sync::toString(by));
    return prompt;
}

void PromptPublisher::publish(const AttentionSignal& signal, const QUuid& sessionId)
{
    const auto found = m_prompts.find(signal.id);
    if (found != m_prompts.end()) {
        // The same question with its choices come: the same prompt offers them.
        if (found->record.choices == signal.options || found->resolveWhenSaved)
            return;
        found->record.choices = signal.options;
        if (found->state == State::saved)
            saveChoices(signal.id);
        else if (found->state == State::saving)
            found->choicesChanged = true;
        // An unsent one goes out with them when the server answers again.
        return;
    }
    // The entry must be there before save() is called, which reads the record from it. Each entry
    // gets a new prompt id, by which a coroutine can tell it from an earlier entry for the same
    // signal.
    m_prompts.insert(signal.id, Prompt{promptRecord(signal, sessionId, QUuid::createUuid()), State::saving, std::nullopt});
    save(signal.id);
}

void PromptPublisher::resolve(const QUuid& signalId, ResolvedBy by)
{
    const auto found = m_prompts.find(signalId);
    if (found == m_prompts.end() || found->resolveWhenSaved)
        return;
    switch (found->state) {
    case State::saving:
        // The entry stays until the running write ends; save() or saveChoices() then finds this
        // value and resolves the prompt. The first resolution stands, since a later call returns
        // above.
        found->resolveWhenSaved = by;
        return;
    case State::unsent:
        // The failed save may have reached the server with only its answer lost, so the resolution
        // is owed rather than dropped. The flag records that the prompt may not exist there.
        m_owedResolutions.insert(found->record.promptId, OwedResolution{by, true});
        m_prompts.erase(found);
        return;
    case State::saved: {
        // Copied first, because erasing the entry invalidates the iterator.
        const QUuid promptId = found->record.promptId;
        m_prompts.erase(found);
        markResolved(promptId, OwedResolution{by});
        return;
    }
    }
}

void PromptPublisher::resolveSession(const QUuid& sessionId)
{
    // The ids are collected first, since resolve() can erase entries from the hash being walked.
    QList<QUuid> signalIds;
    for (auto it = m_prompts.cbegin(); it != m_prompts.cend(); ++it)
        if (it->record.sessionId == sessionId)
            signalIds.append(it.key());
    for (const QUuid& signalId : std::as_const(signalIds))
        resolve(signalId, ResolvedBy::sessionEnded);
}

std::optional<QUuid> PromptPublisher::signalOf(const QUuid& promptId) const
{
    // A prompt that waits to be resolved counts as gone.
    for (auto it = m_prompts.cbegin(); it != m_prompts.cend(); ++it)
        if (it->record.promptId == promptId && !it->resolveWhenSaved)
            return it.key();
    return std::nullopt;
}

void PromptPublisher::release(const QUuid& signalId)
{
    // Drops the entry without resolving the prompt on the server. A write still under way finds no
    // entry when it ends and stops there.
    m_prompts.remove(signalId);
}

void PromptPublisher::retryOwed()
{
    for (auto it = m_prompts.begin(); it != m_prompts.end(); ++it) {
        if (it->state != State::unsent)
            continue;
        // Changed before the call, so a further retry during this save does not send the prompt
        // twice.
        it->state = State::saving;
        save(it.key());
    }
    // The member is emptied before the calls, because markResolved() puts a resolution back when
    // the server cannot be reached again.
    const QHash<QUuid, OwedResolution> owed = std::exchange(m_owedResolutions, {});
    for (auto it = owed.cbegin(); it != owed.cend(); ++it)
        markResolved(it.key(), it.value());
}

bool PromptPublisher::owesAnything() const
{
    if (!m_owedResolutions.isEmpty())
        return true;
    return std::any_of(m_prompts.cbegin(), m_prompts.cend(),
                       [](const Prompt& prompt) { return prompt.state == State::unsent; });
}

QCoro::Task<void> PromptPublisher::save(QUuid signalId)
{
    // The coroutine can outlive the publisher, so it works on copies of the record and the
    // database and tests this pointer before touching members. The token counts it as under way
    // until it ends.
    const QPointer<PromptPublisher> self(this);
    const InFlightCount::Token counted = m_inFlight.enter();
    const sync::AttentionPromptRecord record = m_prompts.value(signalId).record;
    const sync::SyncDatabase database = m_database;
    auto saving = database.save(record.toSyncRecord());
    const auto saved = co_await saving;
    if (!self)
        co_return;
    // An earlier attempt reached the server after all, though its answer did not come back.
    const bool stored = saved || saved.error().code == sync::SyncError::serverRecordChanged;
    if (!stored)
        qCWarning(lcCloudSync).noquote() << u"PromptPublisher save failed: "_s + saved.error().message;
    else if (owesAnything())
        retryOwed();
    // Looked up anew, since the hash may have changed during the wait. The prompt id is compared
    // too: the signal may have been released and published again, and that entry belongs to
    // another save.
    const auto found = m_prompts.find(signalId);
    if (found == m_prompts.end() || found->record.promptId != record.promptId)
        co_return; // released meanwhile
    // A waiting resolution goes with the entry, as there is no stored prompt to resolve.
    if (!stored && !sync::RetryDecision::from(saved.error()).isRetry()) {
        // The server refuses it: trying again would bring the same answer.
        m_prompts.erase(found);
        co_return;
    }
    found->state = stored ? State::saved : State::unsent;
    if (!found->resolveWhenSaved) {
        if (stored && std::exchange(found->choicesChanged, false))
            saveChoices(signalId);
        co_return;
    }
    // A prompt resolved during a save that then fails for want of a connection is owed with the
    // flag set: the next retry looks on the server whether it arrived.
    const OwedResolution resolution{*found->resolveWhenSaved, !stored};
    m_prompts.erase(found);
    if (stored)
        co_await markResolved(record.promptId, resolution);
    else
        m_owedResolutions.insert(record.promptId, resolution);
}

QCoro::Task<void> PromptPublisher::saveChoices(QUuid signalId)
{
    const QPointer<PromptPublisher> self(this);
    const InFlightCount::Token counted = m_inFlight.enter();
    const auto started = m_prompts.find(signalId);
    if (started == m_prompts.end())
        co_return;
    // Any other write of the prompt waits for this one: two at once, one would find the stored
    // revision changed and be refused.
    started->state = State::saving;
    const sync::AttentionPromptRecord record = started->record;
    const sync::SyncDatabase database = m_database;
    // The update starts from the stored record, which carries the current revision and shows
    // whether the prompt has been resolved.
    auto fetching = database.fetch(QString::fromLatin1(sync::AttentionPromptRecord::recordType),
                                   sync::RecordFields::uuidText(record.promptId));
    const auto fetched = co_await fetching;
    if (!self)
        co_return;
    // A prompt answered on the phone meanwhile keeps what it offered.
    if (!fetched) {
        qCWarning(lcCloudSync).noquote() << u"PromptPublisher update failed: "_s + fetched.error().message;
    } else if (const auto stored = sync::AttentionPromptRecord::fromSyncRecord(*fetched); stored && !stored->resolvedAt) {
        sync::SyncRecord changed = *fetched;
        changed.fields.insert(u"choices"_s, QJsonArray::fromStringList(record.choices));
        auto saving = database.save(changed);
        const auto saved = co_await saving;
        if (!self)
            co_return;
        if (!saved)
            qCWarning(lcCloudSync).noquote() << u"PromptPublisher update failed: "_s + saved.error().message;
    }
    const auto found = m_prompts.find(signalId);
    if (found == m_prompts.end() || found->record.promptId != record.promptId)
        co_return; // released meanwhile
    // Stored before this update, whether the update went through or not.
    found->state = State::saved;
    if (found->resolveWhenSaved) {
        const OwedResolution resolution{*found->resolveWhenSaved};
        m_prompts.erase(found);
        co_await markResolved(record.promptId, resolution);
        co_return;
    }
    // Choices that changed again during the update take one more round, which sends the newest;
    // several changes in that time need only one.
    if (std::exchange(found->choicesChanged, false))
        saveChoices(signalId);
}

QCoro::Task<void> PromptPublisher::markResolved(QUuid promptId, OwedResolution resolution)
{
    const QPointer<PromptPublisher> self(this);
    const InFlightCount::Token counted = m_inFlight.enter();
    const sync::SyncDatabase database = m_database;
    // Kept for a later try when the server cannot be reached now.
    const auto owe = [&](const sync::SyncError& error) {
        if (self && sync::RetryDecision::from(error).isRetry())
            m_owedResolutions.insert(promptId, resolution);
    };
    auto fetching = database.fetch(QString::fromLatin1(sync::AttentionPromptRecord::recordType),
                                   sync::RecordFields::uuidText(promptId));
    const auto fetched = co_await fetching;
    if (!fetched) {
        // A prompt that may never have been sent and is unknown to the server is an expected
        // outcome, so it is not logged as a failure.
        const bool neverStored = resolution.maybeUnsent && fetched.error().code == sync::SyncError::unknownItem;
        if (self && !neverStored)
            qCWarning(lcCloudSync).noquote() << u"PromptPublisher resolve failed: "_s + fetched.error().message;
        owe(fetched.error());
        co_return;
    }
    auto saving = database.save(resolvedRecord(*fetched, resolution.by));
    const auto saved = co_await saving;
    if (!saved && self) {
        qCWarning(lcCloudSync).noquote() << u"PromptPublisher resolve failed: "_s + saved.error().message;
        owe(saved.error());
    }
}

} // namespace velk
