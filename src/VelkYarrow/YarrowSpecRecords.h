#pragma once

#include <VelkYarrow/JsonReader.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace velk::yarrow {

// One row of the spec list; id (its identity) and title are required, the rest falls back to empty.
struct YarrowSpecSummary {
    QUuid id;
    QString title;
    std::optional<QString> repo;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> createdAt;

    static JsonResult<YarrowSpecSummary> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowSpecSummary&, const YarrowSpecSummary&) = default;
};

struct YarrowSpecList {
    static constexpr char typeName[] = "YarrowSpecList";

    QList<YarrowSpecSummary> specs;

    static JsonResult<YarrowSpecList> fromJson(const QJsonValue& value);
};

// One spec with its Markdown text; the answer is this object itself, with no enclosing key.
struct YarrowSpec {
    static constexpr char typeName[] = "YarrowSpec";

    QUuid id;
    QString title;
    // The Markdown source exactly as received; may be empty.
    QString content;
    std::optional<QString> repo;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> createdAt;

    static JsonResult<YarrowSpec> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowSpec&, const YarrowSpec&) = default;
};

size_t qHash(const YarrowSpecSummary& summary, size_t seed = 0);
size_t qHash(const YarrowSpec& spec, size_t seed = 0);

} // namespace velk::yarrow
