/*
 * A coroutine loop that fetches one round at a time, hands it to the consumer and then saves its
 * token, until a round reports nothing more.
 */
#include "ChangeFeed.h"

namespace velk::sync {

ChangeFeed::ChangeFeed(SyncDatabase database, ChangeTokenStore& tokens, int roundSize)
    : m_database(std::move(database))
    , m_tokens(tokens)
    , m_roundSize(roundSize)
{
}

QCoro::Task<Expected<void, SyncError>> ChangeFeed::fetchChanges(Consumer consumer)
{
    bool moreComing = true;
    while (moreComing) {
        // The token is loaded afresh for each round, so a request continues from what the previous
        // round saved.
        auto fetching = m_database.fetchChangesRound(m_tokens.load(), m_roundSize);
        auto round = co_await fetching;
        if (!round) {
            if (round.error().code == SyncError::changeTokenExpired)
                m_tokens.save(std::nullopt);
            co_return unexpected(round.error());
        }
        consumer(ChangeFeedEvent{std::move(round->changed), std::move(round->deleted)});
        m_tokens.save(round->newToken);
        moreComing = round->moreComing;
    }
    co_return {};
}

} // namespace velk::sync
