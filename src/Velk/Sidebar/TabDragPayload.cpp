/*
 * Turns a dragged tab's window and session ids into JSON bytes and back. Encoding joins the text
 * by hand, while decoding goes through QJsonDocument, so member order and spacing do not matter
 * when reading. Both ids must be readable, or decoding gives nothing.
 */
#include "TabDragPayload.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velk {

namespace {

constexpr QLatin1StringView sourceKey{"sourceWindowID"};
constexpr QLatin1StringView sessionKey{"sessionID"};

QByteArray upperUuid(const QUuid& id)
{
    return id.toByteArray(QUuid::WithoutBraces).toUpper();
}

// Adds quotes without escaping anything, which is enough for the hex digits and hyphens of a UUID
// but not for free text.
QByteArray jsonString(const QByteArray& text)
{
    return '"' + text + '"';
}

std::optional<QUuid> uuidFrom(const QJsonValue& value)
{
    const QString text = value.toString();
    // QUuid::fromString() also reads the 38-character form with braces; the length check leaves
    // that out.
    if (!value.isString() || text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // A null id comes back both for unreadable text and for the valid all-zero UUID, so the text
    // is compared to tell them apart.
    if (id.isNull() && text != QUuid().toString(QUuid::WithoutBraces))
        return std::nullopt;
    return id;
}

} // namespace

QByteArray TabDragPayload::encode() const
{
    // Written by hand: QJsonDocument sorts members, and the window comes first.
    return "{\"" + QByteArray(sourceKey.data()) + "\":{\"value\":" + jsonString(upperUuid(sourceWindowID.value))
           + "},\"" + QByteArray(sessionKey.data()) + "\":" + jsonString(upperUuid(sessionID)) + '}';
}

std::optional<TabDragPayload> TabDragPayload::decode(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue source = object.value(sourceKey);
    if (!source.isObject())
        return std::nullopt;
    const std::optional<WindowID> window = WindowID::fromJson(source.toObject());
    const std::optional<QUuid> session = uuidFrom(object.value(sessionKey));
    if (!window || !session)
        return std::nullopt;
    return TabDragPayload{*window, *session};
}

} // namespace velk
