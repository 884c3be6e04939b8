#pragma once

#include <VelkYarrow/ChangesColumns.h>
#include <VelkYarrow/JsonReader.h>

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace velk::yarrow {

// An assignee or a requested reviewer. Any JSON object decodes; each member falls back to absent.
struct YarrowReviewer {
    std::optional<QString> login;
    std::optional<QUrl> avatarURL;

    static JsonResult<YarrowReviewer> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowReviewer&, const YarrowReviewer&) = default;
};

size_t qHash(const YarrowReviewer& reviewer, size_t seed = 0);

// One pull request of the changes list. Only the first four members are required; every other one falls
// back on its own (absent, false or an empty array), and an array is taken whole or not at all.
struct YarrowPullRequest {
    QUuid id;
    QString repository;
    qint64 prNumber = 0;
    QString title;
    std::optional<QUrl> htmlURL;
    std::optional<QString> state;
    std::optional<QString> status;
    bool merged = false;
    bool draft = false;
    std::optional<QDateTime> mergedAt;
    std::optional<QDateTime> closedAt;
    std::optional<QDateTime> openedAt;
    std::optional<QDateTime> lastEventAt;
    std::optional<QString> authorLogin;
    std::optional<QUrl> authorAvatarURL;
    QList<YarrowReviewer> assignees;
    QList<YarrowReviewer> requestedReviewers;
    QStringList labels;
    std::optional<qint64> filesChangedCount;
    std::optional<qint64> additions;
    std::optional<qint64> deletions;
    QList<QUuid> featureTagIDs;
    std::optional<QString> latestReviewState;
    std::optional<QDateTime> latestReviewedAt;
    std::optional<QString> latestReviewedBy;
    std::optional<QUrl> latestReviewedByAvatar;
    std::optional<QString> headRef;
    std::optional<QString> headSHA;
    std::optional<QString> baseRef;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> draftReason;

    static JsonResult<YarrowPullRequest> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowPullRequest&, const YarrowPullRequest&) = default;
};

size_t qHash(const YarrowPullRequest& pr, size_t seed = 0);

// What the column bucketing reads of a pull request.
BucketablePR toBucketable(const YarrowPullRequest& pr);

// A feature tag that pull requests refer to by id. Strict.
struct YarrowFeatureTag {
    QUuid id;
    QString name;
    std::optional<QString> icon;

    static JsonResult<YarrowFeatureTag> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowFeatureTag&, const YarrowFeatureTag&) = default;
};

size_t qHash(const YarrowFeatureTag& tag, size_t seed = 0);

// The answer of the changes list.
struct YarrowChangesListEnvelope {
    static constexpr char typeName[] = "YarrowChangesListEnvelope";

    QList<YarrowPullRequest> pullRequests;
    QList<YarrowFeatureTag> featureTags;

    static JsonResult<YarrowChangesListEnvelope> fromJson(const QJsonValue& value);
};

// The board's view settings at three levels; the answer of both the read and the update.
struct YarrowChangesViewSettings {
    static constexpr char typeName[] = "YarrowChangesViewSettings";

    struct Block {
        // Kept as received, texts that name no column included.
        QStringList visibleColumns;
        qint64 newHours = 0;
        qint64 staleDays = 0;

        static JsonResult<Block> fromJson(const QJsonValue& value);
        friend bool operator==(const Block&, const Block&) = default;
    };

    Block effective;
    std::optional<Block> userOverride;
    std::optional<Block> appDefault;

    static JsonResult<YarrowChangesViewSettings> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowChangesViewSettings&, const YarrowChangesViewSettings&) = default;
};

// The body of the view-settings update; unset members are left out, never sent as null.
struct YarrowChangesViewSettingsPatch {
    std::optional<QStringList> visibleColumns;
    std::optional<qint64> newHours;
    std::optional<qint64> staleDays;
    std::optional<bool> reset;

    QJsonObject toJson() const;
};

struct YarrowChangesSyncResult {
    static constexpr char typeName[] = "YarrowChangesSyncResult";

    qint64 queued = 0;
    QStringList repositories;

    static JsonResult<YarrowChangesSyncResult> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowChangesSyncResult&, const YarrowChangesSyncResult&) = default;
};

struct YarrowChangesRetagResult {
    static constexpr char typeName[] = "YarrowChangesRetagResult";

    struct Results {
        qint64 updated = 0;

        static JsonResult<Results> fromJson(const QJsonValue& value);
        friend bool operator==(const Results&, const Results&) = default;
    };

    std::optional<bool> processing;
    std::optional<Results> results;

    static JsonResult<YarrowChangesRetagResult> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowChangesRetagResult&, const YarrowChangesRetagResult&) = default;
};

} // namespace velk::yarrow
