/*
 * Reads single JSON values strictly into plain types and builds the error text that tells where a
 * decode failed. Each read either yields a value or a reason without a location; the callers add
 * the location on the way out, one key or index at a time. JsonObjectReader keeps the first such
 * error and carries it to finish().
 */
#include "JsonReader.h"

#include "IsoDateTime.h"
#include "UuidText.h"

using namespace Qt::StringLiterals;

namespace velk::yarrow {

namespace {

// Joins an inner location to the step before it: a key needs a dot, an index does not. An error at
// "id" becomes "[2].id" through atIndex(2), then "pull_requests[2].id" through inKey().
QString nested(const QString& location)
{
    if (location.isEmpty() || location.startsWith(u'['))
        return location;
    return u'.' + location;
}

JsonError expected(const QString& what)
{
    return JsonError{{}, u"expected "_s + what};
}

} // namespace

QString JsonError::description() const
{
    return location.isEmpty() ? reason : location + u": "_s + reason;
}

JsonError JsonError::inKey(QStringView key) const
{
    return JsonError{key.toString() + nested(location), reason};
}

JsonError JsonError::atIndex(qsizetype index) const
{
    return JsonError{u'[' + QString::number(index) + u']' + nested(location), reason};
}

JsonResult<QString> JsonRead<QString>::read(const QJsonValue& value)
{
    if (!value.isString())
        return unexpected(expected(u"a string"_s));
    return value.toString();
}

JsonResult<bool> JsonRead<bool>::read(const QJsonValue& value)
{
    if (!value.isBool())
        return unexpected(expected(u"a boolean"_s));
    return value.toBool();
}

JsonResult<qint64> JsonRead<qint64>::read(const QJsonValue& value)
{
    if (!value.isDouble())
        return unexpected(expected(u"an integer"_s));
    // toInteger() hands back its default for a fraction or a value out of range; two different defaults
    // that agree can only be the value itself.
    const qint64 first = value.toInteger(0);
    // For 2.5 the two calls give 0 and 1, so it is refused; for 7 both give 7.
    const qint64 second = value.toInteger(1);
    if (first != second)
        return unexpected(expected(u"an integer"_s));
    return first;
}

JsonResult<QUuid> JsonRead<QUuid>::read(const QJsonValue& value)
{
    if (!value.isString())
        return unexpected(expected(u"a UUID string"_s));
    const auto uuid = parseUuidText(value.toString());
    if (!uuid)
        return unexpected(expected(u"a UUID string"_s));
    return *uuid;
}

JsonResult<QDateTime> JsonRead<QDateTime>::read(const QJsonValue& value)
{
    if (!value.isString())
        return unexpected(expected(u"an ISO-8601 date-time string"_s));
    const auto dateTime = parseIsoDateTime(value.toString());
    if (!dateTime)
        return unexpected(expected(u"an ISO-8601 date-time string"_s));
    return *dateTime;
}

JsonResult<QUrl> JsonRead<QUrl>::read(const QJsonValue& value)
{
    if (!value.isString())
        return unexpected(expected(u"a URL string"_s));
    const QString text = value.toString();
    const QUrl url(text, QUrl::StrictMode);
    // The empty text is tested on its own so that it is refused whatever the URL parser makes of
    // it.
    if (text.isEmpty() || !url.isValid())
        return unexpected(expected(u"a URL string"_s));
    return url;
}

// A value that is not an object is not reported here: the error is stored, the member reads that
// follow do nothing, and finish() returns it.
JsonObjectReader::JsonObjectReader(const QJsonValue& value)
{
    if (value.isObject())
        m_object = value.toObject();
    else
        m_error = expected(u"an object"_s);
}

// A later failure does not replace an earlier one.
void JsonObjectReader::fail(JsonError error)
{
    if (!m_error)
        m_error = std::move(error);
}

} // namespace velk::yarrow
