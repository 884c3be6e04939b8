#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace velk::sync {

// The change feed's position, kept across launches in Velk's settings under a key its owner chooses
// (the application uses "VelkZone.changeToken.mac"). A token is the server's sequence, a number or a
// text, stored as JSON. Used on one thread.
class ChangeTokenStore {
public:
    explicit ChangeTokenStore(QString key);

    const QString& key() const { return m_key; }

    // None when nothing is stored or what is stored is not a token; a damaged value is left to be
    // overwritten by the next save.
    std::optional<QJsonValue> load() const;
    // None removes the stored token.
    void save(const std::optional<QJsonValue>& token);

private:
    QString m_key;
};

} // namespace velk::sync
