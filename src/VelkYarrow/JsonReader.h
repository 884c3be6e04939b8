#pragma once

#include <VelkSupport/Expected.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <utility>

namespace velk::yarrow {

// Where a decode failed ("pull_requests[2].id") and why; description() is the text a decode error carries.
struct JsonError {
    QString location;
    QString reason;

    QString description() const;
    JsonError inKey(QStringView key) const;
    JsonError atIndex(qsizetype index) const;
};

template <class T>
using JsonResult = Expected<T, JsonError>;

// How one JSON value is read as T. A record type provides `static JsonResult<T> fromJson(const QJsonValue&)`;
// the specialisations below read the plain types of the service strictly: no conversion between JSON types.
template <class T>
struct JsonRead {
    static JsonResult<T> read(const QJsonValue& value) { return T::fromJson(value); }
};

template <>
struct JsonRead<QString> {
    static JsonResult<QString> read(const QJsonValue& value);
};

template <>
struct JsonRead<bool> {
    static JsonResult<bool> read(const QJsonValue& value);
};

// A JSON number with no fractional part that fits a signed 64-bit integer (3 and 3.0 alike, never "3").
template <>
struct JsonRead<qint64> {
    static JsonResult<qint64> read(const QJsonValue& value);
};

template <>
struct JsonRead<QUuid> {
    static JsonResult<QUuid> read(const QJsonValue& value);
};

template <>
struct JsonRead<QDateTime> {
    static JsonResult<QDateTime> read(const QJsonValue& value);
};

// A non-empty string that parses as a URL.
template <>
struct JsonRead<QUrl> {
    static JsonResult<QUrl> read(const QJsonValue& value);
};

// An array is taken whole or not at all: one element that fails fails the array.
template <class T>
struct JsonRead<QList<T>> {
    static JsonResult<QList<T>> read(const QJsonValue& value)
    {
        if (!value.isArray())
            return unexpected(JsonError{{}, QStringLiteral("expected an array")});
        const QJsonArray array = value.toArray();
        QList<T> result;
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            auto element = JsonRead<T>::read(array.at(i));
            if (!element)
                return unexpected(element.error().atIndex(i));
            result.append(std::move(*element));
        }
        return result;
    }
};

// An object whose every member value reads as T; one member that fails fails the map.
template <class T>
struct JsonRead<QMap<QString, T>> {
    static JsonResult<QMap<QString, T>> read(const QJsonValue& value)
    {
        if (!value.isObject())
            return unexpected(JsonError{{}, QStringLiteral("expected an object")});
        const QJsonObject object = value.toObject();
        QMap<QString, T> result;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            auto member = JsonRead<T>::read(it.value());
            if (!member)
                return unexpected(member.error().inKey(it.key()));
            result.insert(it.key(), std::move(*member));
        }
        return result;
    }
};

template <class T>
JsonResult<T> readJson(const QJsonValue& value)
{
    return JsonRead<T>::read(value);
}

// Reads the members of one JSON object into a record's fields, in the order the record lists them. The
// first failure is kept and every later read is skipped; finish() then hands out the record or that failure.
class JsonObjectReader {
public:
    explicit JsonObjectReader(const QJsonValue& value);

    // A member that must be present, not null and of the right type.
    template <class T>
    void required(QStringView key, T& field)
    {
        if (m_error)
            return;
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined()) {
            m_error = JsonError{key.toString(), QStringLiteral("missing key")};
            return;
        }
        if (value.isNull()) {
            m_error = JsonError{key.toString(), QStringLiteral("null value")};
            return;
        }
        assign(key, value, field);
    }

    // A member that may be missing or null, leaving the field empty, but fails the record when present
    // with a value of another shape.
    template <class T>
    void optional(QStringView key, std::optional<T>& field)
    {
        if (m_error)
            return;
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull()) {
            field.reset();
            return;
        }
        T parsed{};
        if (assign(key, value, parsed))
            field = std::move(parsed);
    }

    // A member whose failure of any kind leaves the field as it was: its fall-back value.
    template <class T>
    void lenient(QStringView key, T& field)
    {
        if (m_error)
            return;
        if (auto parsed = readJson<T>(m_object.value(key)))
            field = std::move(*parsed);
    }

    template <class T>
    void lenient(QStringView key, std::optional<T>& field)
    {
        if (m_error)
            return;
        if (auto parsed = readJson<T>(m_object.value(key)))
            field = std::move(*parsed);
        else
            field.reset();
    }

    // Records itself as failed, for checks that are not a single member's type.
    void fail(JsonError error);

    bool ok() const { return !m_error.has_value(); }
    const QJsonObject& object() const { return m_object; }

    template <class T>
    JsonResult<T> finish(T record) const
    {
        if (m_error)
            return unexpected(*m_error);
        return record;
    }

private:
    template <class T>
    bool assign(QStringView key, const QJsonValue& value, T& field)
    {
        auto parsed = readJson<T>(value);
        if (!parsed) {
            m_error = parsed.error().inKey(key);
            return false;
        }
        field = std::move(*parsed);
        return true;
    }

    QJsonObject m_object;
    std::optional<JsonError> m_error;
};

} // namespace velk::yarrow
