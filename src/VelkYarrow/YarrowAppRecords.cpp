/*
 * Decodes the app list and the error envelope from JSON, each record reading its members through a
 * JsonObjectReader. Nested records are decoded by the same mechanism, so an inner failure surfaces
 * with its full path, such as "apps[1].slug".
 */
#include "YarrowAppRecords.h"

#include "HashFields.h"

using namespace Qt::StringLiterals;

namespace velk::yarrow {

JsonResult<YarrowApp> YarrowApp::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowApp app;
    reader.required(u"id", app.id);
    reader.required(u"slug", app.slug);
    reader.required(u"name", app.name);
    return reader.finish(std::move(app));
}

size_t qHash(const YarrowApp& app, size_t seed)
{
    // Covers the same three fields that equality compares, so equal apps hash alike; a field added
    // here must also take part in the comparison.
    return hashFields(seed, app.id, app.slug, app.name);
}

JsonResult<YarrowAppList> YarrowAppList::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowAppList list;
    reader.required(u"apps", list.apps);
    return reader.finish(std::move(list));
}

JsonResult<YarrowErrorBody> YarrowErrorBody::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowErrorBody body;
    reader.required(u"code", body.code);
    reader.required(u"message", body.message);
    return reader.finish(std::move(body));
}

JsonResult<YarrowErrorEnvelope> YarrowErrorEnvelope::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowErrorEnvelope envelope;
    // The inner object goes through YarrowErrorBody::fromJson, so a missing code is reported at
    // "error.code".
    reader.required(u"error", envelope.error);
    return reader.finish(std::move(envelope));
}

} // namespace velk::yarrow
