/*
 * Turns event and feature records into the texts, symbols and addresses that the feature page
 * shows. The functions keep no state and take what they depend on, the current time included, as
 * arguments, so equal input gives equal output. shownEventCount is the one place that decides how
 * many events are listed, and activityToggleText builds on it so that the button agrees with the
 * list.
 */
#include "PlanFeatureModel.h"

#include <QHash>

#include <array>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// Built on the first call and shared afterwards. The keys match by exact case, so "github" does
// not find "Github".
const QHash<QString, QString>& iconSymbols()
{
    static const QHash<QString, QString> table{
        {u"AddTeam"_s, u"person.2.fill"_s},
        {u"AiUser"_s, u"person.crop.circle.fill"_s},
        {u"AiChat01"_s, u"bubble.left.and.bubble.right.fill"_s},
        {u"AiEditing"_s, u"wand.and.stars"_s},
        {u"AiSearch02"_s, u"magnifyingglass"_s},
        {u"CreditCard"_s, u"creditcard.fill"_s},
        {u"AppStore"_s, u"app.fill"_s},
        {u"BarCode01"_s, u"barcode"_s},
        {u"DashboardSquare01"_s, u"rectangle.grid.2x2.fill"_s},
        {u"LayoutThreeColumn"_s, u"rectangle.split.3x1.fill"_s},
        {u"Building01"_s, u"building.2.fill"_s},
        {u"Github"_s, u"chevron.left.forwardslash.chevron.right"_s},
        {u"Repository"_s, u"folder.fill"_s},
        {u"PlugSocket"_s, u"powerplug.fill"_s},
        {u"CursorPointer01"_s, u"cursorarrow"_s},
        {u"DeliveryTracking01"_s, u"shippingbox.fill"_s},
        {u"Rocket01"_s, u"airplane.departure"_s},
        {u"MapPin"_s, u"mappin.circle.fill"_s},
        {u"NotificationSnooze01"_s, u"bell.slash.fill"_s},
        {u"TaskDaily01"_s, u"checklist"_s},
        {u"TextCheck"_s, u"doc.text.fill"_s},
        {u"Slack"_s, u"number"_s},
    };
    return table;
}

bool isNonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

QString PlanFeatureModel::sfSymbolName(const std::optional<QString>& icon)
{
    return icon ? iconSymbols().value(*icon, u"circle.dotted"_s) : u"circle.dotted"_s;
}

// A known type wins over the source: "commit" from "slack" gives COMMIT. An unknown type falls
// through to the source, so "deploy" from "github" gives GITHUB, and only with an unknown source
// as well does the type itself become the label, here DEPLOY.
PlanFeatureModel::ActivityBadge PlanFeatureModel::activityBadge(const std::optional<QString>& type,
                                                                const std::optional<QString>& source)
{
    using enum NamedColor;
    if (type) {
        const QString& t = *type;
        if (t == u"pr_merged"_s)
            return {u"MERGED"_s, u"arrow.triangle.merge"_s, purple};
        if (t == u"pr_opened"_s || t == u"pull_request"_s || t == u"pr_updated"_s)
            return {u"PR"_s, u"arrow.triangle.pull"_s, purple};
        if (t == u"pr_closed"_s)
            return {u"PR CLOSED"_s, u"xmark.circle"_s, secondary};
        if (t == u"pr_review"_s || t == u"pr_comment"_s)
            return {u"REVIEW"_s, u"bubble.left"_s, blue};
        if (t == u"commit"_s)
            return {u"COMMIT"_s, u"circle.dotted"_s, green};
        if (t == u"branch"_s)
            return {u"BRANCH"_s, u"arrow.branch"_s, blue};
        if (t == u"issue"_s)
            return {u"ISSUE"_s, u"exclamationmark.circle"_s, orange};
    }
    // An absent source compares unequal to each of these texts, so it needs no test of its own.
    if (source == u"linear"_s)
        return {u"LINEAR"_s, u"circle.grid.2x2"_s, indigo};
    if (source == u"slack"_s)
        return {u"SLACK"_s, u"number"_s, pink};
    if (source == u"github"_s)
        return {u"GITHUB"_s, u"circle.dotted"_s, secondary};
    return {type ? type->toUpper() : u"EVENT"_s, u"circle.fill"_s, secondary};
}

// For example "merged · @ana · main · +12 −3". The line counts appear only when both are known;
// one alone is left out. Empty texts are skipped like absent ones, so no separator stands without
// a piece.
QString PlanFeatureModel::activityTooltip(const yarrow::YarrowEventSummary& event, const QString& badgeLabel)
{
    QStringList pieces{badgeLabel.toLower()};
    if (isNonEmpty(event.actorLogin))
        pieces.append(u'@' + *event.actorLogin);
    if (isNonEmpty(event.branch))
        pieces.append(*event.branch);
    if (event.additions && event.deletions)
        pieces.append(u'+' + QString::number(*event.additions) + u" \u2212"_s + QString::number(*event.deletions));
    return pieces.join(u" \u00B7 "_s);
}

// The dash stands in for an absent title only; a title that is present but empty stays empty.
QString PlanFeatureModel::activityTitle(const yarrow::YarrowEventSummary& event)
{
    return event.title.value_or(u"\u2014"_s);
}

std::optional<QUrl> PlanFeatureModel::eventURLToOpen(const yarrow::YarrowEventSummary& event)
{
    if (!event.url)
        return std::nullopt;
    const QUrl url(*event.url, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // QUrl lower-cases the scheme it keeps, so the exact spelling is read off the text itself.
    const QString scheme = event.url->section(u':', 0, 0);
    if (scheme != u"http"_s && scheme != u"https"_s)
        return std::nullopt;
    return url;
}

// Collapsed, 5 events show 5 and 12 show 5; expanded, 12 show 12.
qsizetype PlanFeatureModel::shownEventCount(qsizetype total, bool expanded)
{
    return expanded || total <= collapsedEventCount ? total : collapsedEventCount;
}

// With 12 events the text is "Show 7 more" while collapsed and "Show fewer" while expanded. With 5
// or fewer nothing is ever hidden, so there is no text in either state.
std::optional<QString> PlanFeatureModel::activityToggleText(qsizetype total, bool expanded)
{
    const qsizetype hidden = total - shownEventCount(total, expanded);
    if (hidden >= 1)
        return u"Show "_s + QString::number(hidden) + u" more"_s;
    if (expanded && total > collapsedEventCount)
        return u"Show fewer"_s;
    return std::nullopt;
}

QString PlanFeatureModel::sourcesCountLine(const QMap<QString, QStringList>& patternsByRepo)
{
    qsizetype paths = 0;
    for (const QStringList& patterns : patternsByRepo)
        paths += patterns.size();
    // A single path drops the repository part. Zero paths take the general form, and a repository
    // with an empty pattern list still counts as a repository.
    if (paths == 1)
        return u"1 path"_s;
    const qsizetype repos = patternsByRepo.size();
    return QString::number(paths) + u" paths across "_s + QString::number(repos) + (repos == 1 ? u" repo"_s : u" repos"_s);
}

QString PlanFeatureModel::sourcesClipboardText(const QMap<QString, QStringList>& patternsByRepo)
{
    QStringList lines;
    for (auto repo = patternsByRepo.cbegin(); repo != patternsByRepo.cend(); ++repo) {
        lines.append(repo.key() + u':');
        for (const QString& pattern : repo.value())
            lines.append(u"  "_s + pattern);
        // The empty entry separates this repository from the next; the one after the last
        // repository is cut off again by trimmed().
        lines.append(QString());
    }
    return lines.join(u'\n').trimmed();
}

QString PlanFeatureModel::relativeDateText(const QDateTime& date, const QDateTime& now)
{
    struct Unit {
        qint64 seconds;
        const char16_t* name;
    };
    // Ordered from the largest unit down, because the loop below stops at the first one that fits.
    // Months count as 30 days and years as 365, so 360 days give "12 months".
    static constexpr std::array units{
        Unit{365 * 86400, u"year"}, Unit{30 * 86400, u"month"}, Unit{7 * 86400, u"week"},
        Unit{86400, u"day"},        Unit{3600, u"hour"},        Unit{60, u"minute"},
    };
    // Negative when the date lies in the past. Equal times give 0, which reads "in 0 seconds".
    const qint64 difference = now.secsTo(date);
    const qint64 distance = std::llabs(difference);
    qint64 count = distance;
    QString name = u"second"_s;
    for (const Unit& unit : units) {
        if (distance >= unit.seconds) {
            // Whole division drops the remainder: 5400 seconds are "1 hour", 13 days are "1 week".
            // Under 60 seconds no unit fits and the count stays in seconds.
            count = distance / unit.seconds;
            name = QString::fromUtf16(unit.name);
            break;
        }
    }
    const QString amount = QString::number(count) + u' ' + name + (count == 1 ? QString() : u"s"_s);
    return difference < 0 ? amount + u" ago"_s : u"in "_s + amount;
}

} // namespace velk
