/*
 * Keeps one token in QSettings as the text of a one-element JSON array, and checks its shape again
 * on loading.
 */
#include "ChangeTokenStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

namespace velk::sync {

ChangeTokenStore::ChangeTokenStore(QString key)
    : m_key(std::move(key))
{
}

std::optional<QJsonValue> ChangeTokenStore::load() const
{
    const QVariant stored = QSettings().value(m_key);
    if (!stored.isValid())
        return std::nullopt;
    // Held in a one-element array, since a JSON document cannot be a bare number or text.
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
    const QJsonArray array = document.array();
    // An array of any other length is rejected too, so "[]" and "[1,2]" both load as no token.
    if (!document.isArray() || array.size() != 1)
        return std::nullopt;
    const QJsonValue token = array.first();
    if (!token.isDouble() && !token.isString())
        return std::nullopt;
    return token;
}

void ChangeTokenStore::save(const std::optional<QJsonValue>& token)
{
    QSettings settings;
    // No token removes the entry, but a token of another type, such as a JSON null or an object,
    // leaves the stored one untouched.
    if (!token || (!token->isDouble() && !token->isString())) {
        if (!token)
            settings.remove(m_key);
        return;
    }
    // The number 42 is stored as "[42]".
    settings.setValue(m_key, QString::fromUtf8(QJsonDocument(QJsonArray{*token}).toJson(QJsonDocument::Compact)));
}

} // namespace velk::sync
