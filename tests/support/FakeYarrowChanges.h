#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace velk::yarrow::test {

// Bodies of the changes endpoints for a fake Yarrow service, built from a few fields per pull request.
struct FakePullRequest {
    int number = 1;
    QString repository = QStringLiteral("web");
    QString title = QStringLiteral("A change");
    std::optional<QString> status;
    std::optional<QString> author;
    std::optional<QString> avatarURL;
    std::optional<QDateTime> openedAt;
    std::optional<QDateTime> lastEventAt;
    std::optional<QString> latestReviewState;
    QList<QUuid> featureTagIDs;
    bool draft = false;
    std::optional<QString> htmlURL;

    // The id is fixed per number, so tests can name it.
    static QUuid idFor(int number);
    QJsonObject toJson() const;
};

struct FakeFeatureTag {
    QUuid id;
    QString name;
};

QByteArray changesListBody(const QList<FakePullRequest>& pullRequests, const QList<FakeFeatureTag>& tags = {});
// The same block as effective settings and, when asked, as the user's override.
QByteArray viewSettingsBody(const QStringList& columns, int newHours, int staleDays, bool userOverride = false);

} // namespace velk::yarrow::test
