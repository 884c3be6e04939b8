#pragma once

#include <VelkYarrow/JsonReader.h>

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUuid>

namespace velk::yarrow {

// One product the token can see. Strict: every member is required.
struct YarrowApp {
    QUuid id;
    QString slug;
    QString name;

    static JsonResult<YarrowApp> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowApp&, const YarrowApp&) = default;
};

size_t qHash(const YarrowApp& app, size_t seed = 0);

// The answer of the app list; one app that fails fails the list.
struct YarrowAppList {
    static constexpr char typeName[] = "YarrowAppList";

    QList<YarrowApp> apps;

    static JsonResult<YarrowAppList> fromJson(const QJsonValue& value);
};

// The service's error inside the body of a failed response.
struct YarrowErrorBody {
    QString code;
    QString message;

    static JsonResult<YarrowErrorBody> fromJson(const QJsonValue& value);
};

struct YarrowErrorEnvelope {
    static constexpr char typeName[] = "YarrowErrorEnvelope";

    YarrowErrorBody error;

    static JsonResult<YarrowErrorEnvelope> fromJson(const QJsonValue& value);
};

} // namespace velk::yarrow
