#pragma once

#include <VelkSync/SyncKey.h>

#include <QString>
#include <QUrl>

#include <optional>

namespace velk::sync {

// Where records are synced and with which login: a CouchDB server, one database on it (the record
// zone) and the key that seals private fields. The password and the key come from the keyring.
struct SyncAccount {
    QUrl serverURL;
    QString database;
    QString login;
    QString password;
    std::optional<SyncKey> key;

    // Sync stays off until the server, the database and the login are set.
    bool isConfigured() const
    {
        const QString scheme = serverURL.scheme();
        return serverURL.isValid() && !serverURL.host().isEmpty()
            && (scheme == QLatin1StringView("https") || scheme == QLatin1StringView("http")) && !database.isEmpty()
            && !login.isEmpty();
    }
};

} // namespace velk::sync
