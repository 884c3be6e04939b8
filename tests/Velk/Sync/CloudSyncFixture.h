#pragma once

#include "../Sessions/SessionStoreFixture.h"

#include <VelkSync/AttentionPromptRecord.h>
#include <VelkSync/SyncDatabase.h>

#include <support/PouchServer.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace velk::test {

// A real session store in a temporary home and a pouchdb-server on 127.0.0.1 with the sync database
// made, plus the phone's side: the same account and key, reading and writing records as the companion.
class CloudSyncFixture : public SessionStoreFixture {
public:
    explicit CloudSyncFixture(PouchServer::Storage storage = PouchServer::Storage::memory)
        : server(storage)
    {
        ready = server.isReady() && QCoro::waitFor(database().ensureZone()).has_value();
    }

    sync::SyncAccount account() const
    {
        return sync::SyncAccount{server.url(), QStringLiteral("velk-zone"), server.login(), server.password(), key};
    }
    sync::SyncDatabase database() const { return sync::SyncDatabase(account()); }

    // Every record of the type the server holds now, as the phone reads them.
    template<class Record>
    QList<Record> records() const
    {
        QList<Record> found;
        const auto round = QCoro::waitFor(database().fetchChangesRound(std::nullopt, 10000));
        if (!round)
            return found;
        for (const sync::SyncRecord& record : round->changed) {
            if (record.recordType != QLatin1StringView(Record::recordType))
                continue;
            if (auto decoded = Record::fromSyncRecord(record))
                found.append(*decoded);
        }
        return found;
    }

    PouchServer server;
    sync::SyncKey key = sync::SyncKey::generate();
    bool ready = false;
};

} // namespace velk::test
