/*
 * Derives the texts, avatar choice and link target of a pull-request card from the arguments
 * alone. The time, tags and sessions are passed in and no state is kept, so the same input gives
 * the same answer. Missing values have results of their own, such as an empty string, "Unknown" or
 * a target that leads nowhere.
 */
#include "ChangesCardText.h"

#include <VelkYarrow/UuidText.h>

#include <QSet>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

const QString separator = u" \u00b7 "_s;

} // namespace

QString ChangesCardText::relativeAge(const yarrow::YarrowPullRequest& pr, const QDateTime& now)
{
    const std::optional<QDateTime> date = pr.lastEventAt ? pr.lastEventAt : pr.updatedAt ? pr.updatedAt : pr.createdAt;
    if (!date)
        return {};
    const qint64 seconds = date->secsTo(now);
    const qint64 minutes = seconds / 60;
    const qint64 hours = seconds / 3600;
    const qint64 days = seconds / 86400;
    // A date ahead of `now` gives zero or a negative count, so a clock that runs behind also reads
    // "just now".
    if (minutes < 1)
        return u"just now"_s;
    if (minutes <= 59)
        return QString::number(minutes) + u"m ago"_s;
    if (hours <= 23)
        return QString::number(hours) + u"h ago"_s;
    if (days <= 29)
        return QString::number(days) + u"d ago"_s;
    // Whole months, rounded down, with no unit for years: 45 days give "1mo ago" and 400 days
    // "13mo ago".
    return QString::number(days / 30) + u"mo ago"_s;
}

QString ChangesCardText::metaLine(const yarrow::YarrowPullRequest& pr, bool showRepo)
{
    QStringList parts{u"#"_s + QString::number(pr.prNumber)};
    if (showRepo)
        parts.append(pr.repository);
    if (pr.draft)
        parts.append(u"Draft"_s);
    return parts.join(separator);
}

QString ChangesCardText::tagLine(const yarrow::YarrowPullRequest& pr, const QList<yarrow::YarrowFeatureTag>& featureTags)
{
    if (pr.featureTagIDs.isEmpty())
        return {};
    // An id that has no tag in `featureTags` is dropped, so a pull request with tag ids can still
    // give an empty line.
    const QSet<QUuid> ids(pr.featureTagIDs.begin(), pr.featureTagIDs.end());
    QStringList names;
    for (const yarrow::YarrowFeatureTag& tag : featureTags)
        if (ids.contains(tag.id))
            names.append(tag.name);
    return names.join(separator);
}

BellPresenter::Entity ChangesCardText::bellEntity(const yarrow::YarrowPullRequest& pr)
{
    return {u"change"_s, yarrow::uuidText(pr.id), u"#"_s + QString::number(pr.prNumber) + u' ' + pr.title,
            QMap<QString, QString>{{u"repo"_s, pr.repository}, {u"pr_number"_s, QString::number(pr.prNumber)}}};
}

QString ChangesCardText::authorText(const std::optional<QString>& login)
{
    return login.value_or(u"Unknown"_s);
}

ChangesCardText::AvatarKind ChangesCardText::avatarKind(const std::optional<QString>& login,
                                                        const std::optional<QUrl>& avatarURL)
{
    // An address wins even without a login; the initial needs a login and no address.
    if (avatarURL)
        return AvatarKind::image;
    return login ? AvatarKind::initial : AvatarKind::none;
}

QString ChangesCardText::initial(const QString& login)
{
    // One visible character can span several UTF-16 units, such as a letter with a combining
    // accent, and cutting after the first unit would split it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, login);
    const qsizetype end = finder.toNextBoundary();
    return end <= 0 ? QString() : login.left(end).toUpper();
}

ChangesCardText::Target ChangesCardText::target(const std::optional<QUrl>& htmlURL,
                                                const std::optional<QUuid>& activeSession,
                                                const QList<QUuid>& terminalSessions)
{
    if (!htmlURL)
        return {};
    // Checked before the sessions, so a file address or one without a scheme opens nowhere even
    // when a terminal is there to show it.
    const QString scheme = htmlURL->scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s)
        return {};
    if (activeSession)
        return {Target::Kind::terminalPane, *htmlURL, *activeSession};
    if (!terminalSessions.isEmpty())
        return {Target::Kind::terminalPane, *htmlURL, terminalSessions.first()};
    return {Target::Kind::systemBrowser, *htmlURL, {}};
}

} // namespace velk
