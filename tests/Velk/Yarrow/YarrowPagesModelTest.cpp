/*
 * Checks the rules that turn digest and plan data into display text, badges, icon names and
 * addresses to open. The functions are called on the model classes with plain values, so no model
 * object, server or running clock takes part. Many tests walk a table of inputs and expected
 * results, where the rows of interest are the edges: zero, empty, unset and differently cased
 * values. Texts are compared in full, so separators and spacing count too.
 */
#include <Velk/Yarrow/Pages/DigestCardModel.h>
#include <Velk/Yarrow/Pages/PlanFeatureModel.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using Badge = PlanFeatureModel::ActivityBadge;

// Keeps unset apart from empty: a null pointer gives no value, while u"" gives a value that is an
// empty string. The status label test needs both.
std::optional<QString> text(const char16_t* value)
{
    return value ? std::optional(QString::fromUtf16(value)) : std::nullopt;
}

TEST(DigestCardModel, StatsLine)
{
    // Only a count of exactly 1 takes the singular, so 0 is plural. A focus that is set but empty
    // still adds its separator, which is why the last line ends in a dot and a space.
    const struct {
        qint64 events;
        qint64 contributors;
        std::optional<QString> focus;
        QString line;
    } cases[] = {
        {1, 1, std::nullopt, u"1 event \u00B7 1 contributor"_s},
        {0, 2, std::nullopt, u"0 events \u00B7 2 contributors"_s},
        {1, 0, std::nullopt, u"1 event \u00B7 0 contributors"_s},
        {12, 3, u"web-app"_s, u"12 events \u00B7 3 contributors \u00B7 web-app"_s},
        {2, 1, u""_s, u"2 events \u00B7 1 contributor \u00B7 "_s},
    };
    for (const auto& c : cases) {
        yarrow::YarrowDigest digest;
        digest.eventCount = c.events;
        digest.contributorCount = c.contributors;
        digest.focusRepository = c.focus;
        EXPECT_EQ(DigestCardModel::statsText(digest), c.line) << c.line.toStdString();
    }
}

TEST(DigestCardModel, HighlightStatusLabels)
{
    using Label = DigestCardModel::StatusLabel;
    // The stored spelling has a hyphen and the label a space.
    EXPECT_EQ(DigestCardModel::highlightStatusLabel(u"healthy"_s), (Label{u"healthy"_s, NamedColor::green}));
    EXPECT_EQ(DigestCardModel::highlightStatusLabel(u"at-risk"_s), (Label{u"at risk"_s, NamedColor::orange}));
    EXPECT_EQ(DigestCardModel::highlightStatusLabel(u"blocked"_s), (Label{u"blocked"_s, NamedColor::red}));
    // Matching is exact: the label's own spelling "at risk" and the capitalised "Blocked" are
    // unknown, and unknown, empty and unset alike give no label.
    for (const auto& other : {text(u"Blocked"), text(u"at risk"), text(u""), text(nullptr)})
        EXPECT_EQ(DigestCardModel::highlightStatusLabel(other), std::nullopt);

    // The tooltip falls back to the feature's name while there is no summary.
    yarrow::YarrowFeatureHighlight highlight;
    highlight.featureName = u"Billing"_s;
    EXPECT_EQ(DigestCardModel::highlightToolTip(highlight), u"Billing"_s);
    highlight.oneLineSummary = u"Invoices ship Friday"_s;
    EXPECT_EQ(DigestCardModel::highlightToolTip(highlight), u"Invoices ship Friday"_s);
}

TEST(DigestCardModel, ContributorInitials)
{
    // The name is trimmed first, then the second initial is the character right after the first
    // space: "ab cd ef" gives "AC", and the doubled space in "ab  cd" gives "A " with a blank as
    // second initial. A blank name gives a middle dot. In the last row a letter and its combining
    // accent stay together as one initial.
    const struct {
        QString name;
        QString initials;
    } cases[] = {
        {u"ab cd"_s, u"AC"_s},
        {u"ab cd ef"_s, u"AC"_s},
        {u"ab"_s, u"A"_s},
        {u"ab  cd"_s, u"A "_s},
        {u"\t ab cd  "_s, u"AC"_s},
        {u""_s, u"\u00B7"_s},
        {u"   "_s, u"\u00B7"_s},
        {u"e\u0301mile zola"_s, u"E\u0301Z"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DigestCardModel::contributorInitials(c.name), c.initials) << c.name.toStdString();
}

TEST(PlanFeatureModel, ActivityBadgesTryTheTypeBeforeTheSource)
{
    using enum NamedColor;
    // A known type wins, so "pr_opened" from Slack is a PR. With an unknown type the source
    // decides, so "deploy" from Linear becomes LINEAR. If neither is known, the type in capitals
    // is the label, or EVENT when there is none. Types match by exact case: "PR_MERGED" isn't
    // recognised and gets the plain circle, though its label looks like a type.
    const struct {
        std::optional<QString> type;
        std::optional<QString> source;
        Badge badge;
    } cases[] = {
        {u"pr_merged"_s, std::nullopt, {u"MERGED"_s, u"arrow.triangle.merge"_s, purple}},
        {u"pr_opened"_s, u"slack"_s, {u"PR"_s, u"arrow.triangle.pull"_s, purple}},
        {u"pull_request"_s, std::nullopt, {u"PR"_s, u"arrow.triangle.pull"_s, purple}},
        {u"pr_updated"_s, std::nullopt, {u"PR"_s, u"arrow.triangle.pull"_s, purple}},
        {u"pr_closed"_s, std::nullopt, {u"PR CLOSED"_s, u"xmark.circle"_s, secondary}},
        {u"pr_review"_s, std::nullopt, {u"REVIEW"_s, u"bubble.left"_s, blue}},
        {u"pr_comment"_s, std::nullopt, {u"REVIEW"_s, u"bubble.left"_s, blue}},
        {u"commit"_s, std::nullopt, {u"COMMIT"_s, u"circle.dotted"_s, green}},
        {u"branch"_s, std::nullopt, {u"BRANCH"_s, u"arrow.branch"_s, blue}},
        {u"issue"_s, std::nullopt, {u"ISSUE"_s, u"exclamationmark.circle"_s, orange}},
        {u"deploy"_s, u"linear"_s, {u"LINEAR"_s, u"circle.grid.2x2"_s, indigo}},
        {std::nullopt, u"slack"_s, {u"SLACK"_s, u"number"_s, pink}},
        {std::nullopt, u"github"_s, {u"GITHUB"_s, u"circle.dotted"_s, secondary}},
        {u"deploy"_s, u"jira"_s, {u"DEPLOY"_s, u"circle.fill"_s, secondary}},
        {u"PR_MERGED"_s, std::nullopt, {u"PR_MERGED"_s, u"circle.fill"_s, secondary}},
        {std::nullopt, std::nullopt, {u"EVENT"_s, u"circle.fill"_s, secondary}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlanFeatureModel::activityBadge(c.type, c.source), c.badge) << c.badge.label.toStdString();
}

TEST(PlanFeatureModel, ActivityTooltips)
{
    // The badge label opens the line in lower case, followed by author, branch and line counts.
    // The repository is set here to show that it stays out. The minus is the typographic sign
    // U+2212, not a hyphen.
    yarrow::YarrowEventSummary merged;
    merged.actorLogin = u"user1"_s;
    merged.branch = u"main"_s;
    merged.additions = 12;
    merged.deletions = 3;
    merged.repository = u"web"_s;
    EXPECT_EQ(PlanFeatureModel::activityTooltip(merged, u"MERGED"_s),
              u"merged \u00B7 @user1 \u00B7 main \u00B7 +12 \u22123"_s);

    // An empty author is skipped with its separator, and additions without deletions show no
    // counts at all. The title was never set, so a dash stands in for it.
    yarrow::YarrowEventSummary commit;
    commit.actorLogin = u""_s;
    commit.branch = u"main"_s;
    commit.additions = 4;
    EXPECT_EQ(PlanFeatureModel::activityTooltip(commit, u"COMMIT"_s), u"commit \u00B7 main"_s);
    EXPECT_EQ(PlanFeatureModel::activityTitle(commit), u"\u2014"_s);
}

TEST(PlanFeatureModel, OnlyWebAddressesSpelledInLowerCaseAreOpened)
{
    // The scheme has to be http or https in lower case. QUrl lowers the scheme when it parses, so
    // the capital "HTTPS" row can be refused only by looking at the text as received.
    const struct {
        std::optional<QString> url;
        bool opens;
    } cases[] = {
        {u"https://example.com/pr/7"_s, true},
        {u"http://example.com"_s, true},
        {u"HTTPS://example.com"_s, false},
        {u"file:///etc/passwd"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"not a url at all"_s, false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        yarrow::YarrowEventSummary event;
        event.url = c.url;
        EXPECT_EQ(PlanFeatureModel::eventURLToOpen(event).has_value(), c.opens) << c.url.value_or(u"none"_s).toStdString();
    }
}

TEST(PlanFeatureModel, ActivityShowsFiveUntilExpanded)
{
    // Five is the limit while collapsed: of 8 events 5 show and the toggle offers 8 - 5 = 3 more.
    // With exactly five nothing is hidden, so there is no toggle, even when expanded.
    const struct {
        qsizetype total;
        bool expanded;
        qsizetype shown;
        std::optional<QString> toggle;
    } cases[] = {
        {5, false, 5, std::nullopt},
        {6, false, 5, u"Show 1 more"_s},
        {8, false, 5, u"Show 3 more"_s},
        {6, true, 6, u"Show fewer"_s},
        {5, true, 5, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlanFeatureModel::shownEventCount(c.total, c.expanded), c.shown) << c.total;
        EXPECT_EQ(PlanFeatureModel::activityToggleText(c.total, c.expanded), c.toggle) << c.total;
    }
}

TEST(PlanFeatureModel, SourcesCountLineAndClipboardText)
{
    using Patterns = QMap<QString, QStringList>;
    // A single path in a single repository drops the "across" part, while two paths name even one
    // repository. Repositories without paths still count and still get their heading. QMap keeps
    // its keys sorted, so "api" is copied before "web" although the row lists it second; a blank
    // line parts the repositories and nothing trails the last one.
    const struct {
        Patterns patterns;
        QString line;
        QString clipboard;
    } cases[] = {
        {{{u"web"_s, {u"src/**"_s}}}, u"1 path"_s, u"web:\n  src/**"_s},
        {{{u"web"_s, {u"src/**"_s, u"lib/a.ts"_s}}}, u"2 paths across 1 repo"_s, u"web:\n  src/**\n  lib/a.ts"_s},
        {{{u"a"_s, {}}, {u"b"_s, {}}}, u"0 paths across 2 repos"_s, u"a:\n\nb:"_s},
        {{{u"web"_s, {u"src/**"_s, u"lib/a.ts"_s}}, {u"api"_s, {u"cmd/**"_s}}},
         u"3 paths across 2 repos"_s,
         u"api:\n  cmd/**\n\nweb:\n  src/**\n  lib/a.ts"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlanFeatureModel::sourcesCountLine(c.patterns), c.line);
        EXPECT_EQ(PlanFeatureModel::sourcesClipboardText(c.patterns), c.clipboard);
    }
}

TEST(PlanFeatureModel, IconNamesMapExactly)
{
    // Case matters: "Github" has its own symbol, while "github" falls to the same default as an
    // empty or unset name.
    EXPECT_EQ(PlanFeatureModel::sfSymbolName(u"Github"_s), u"chevron.left.forwardslash.chevron.right"_s);
    EXPECT_EQ(PlanFeatureModel::sfSymbolName(u"github"_s), u"circle.dotted"_s);
    EXPECT_EQ(PlanFeatureModel::sfSymbolName(u"Slack"_s), u"number"_s);
    EXPECT_EQ(PlanFeatureModel::sfSymbolName(u"Rocket01"_s), u"airplane.departure"_s);
    EXPECT_EQ(PlanFeatureModel::sfSymbolName(u""_s), u"circle.dotted"_s);
    EXPECT_EQ(PlanFeatureModel::sfSymbolName(std::nullopt), u"circle.dotted"_s);
}

TEST(PlanFeatureModel, RelativeDatesUseTheLargestWholeUnit)
{
    // The present is passed in, so the results don't depend on when the test runs.
    const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);
    // Negative offsets lie in the past. The largest unit that fits at least once is used and the
    // rest dropped: 14 days are 2 weeks rather than days, and 400 days are 1 year with the
    // remaining days left out.
    const struct {
        qint64 secondsFromNow;
        QString text;
    } cases[] = {
        {-2 * 3600, u"2 hours ago"_s},
        {3 * 86400, u"in 3 days"_s},
        {-60, u"1 minute ago"_s},
        {-30, u"30 seconds ago"_s},
        {-14 * 86400, u"2 weeks ago"_s},
        {-400 * 86400, u"1 year ago"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlanFeatureModel::relativeDateText(now.addSecs(c.secondsFromNow), now), c.text) << c.secondsFromNow;
}

} // namespace
} // namespace velk
