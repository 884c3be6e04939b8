/*
 * Checks plain values with no session running: equality of statuses, view modes and pull request
 * records, the text form of a pull request host, and tab records read from JSON. The tests share
 * no state. The JSON test parses a hand-built object, writes the record out and parses that again.
 */
#include <Velk/Sessions/PullRequestInfo.h>
#include <Velk/Sessions/SessionRecords.h>
#include <Velk/Sessions/SessionStatus.h>
#include <Velk/Sessions/ViewMode.h>

#include <gtest/gtest.h>

#include <QJsonObject>

using namespace Qt::StringLiterals;
using namespace velk;

TEST(SessionValueTypes, EqualityFollowsCasesAndTheirValues)
{
    EXPECT_NE(SessionStatus::completed(0), SessionStatus::completed(1));
    EXPECT_EQ(SessionStatus::failed(), SessionStatus::failed());
    EXPECT_NE(SessionStatus::running(), SessionStatus::waitingForInput());

    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    EXPECT_EQ(ViewMode::terminal(a), ViewMode::terminal(a));
    EXPECT_NE(ViewMode::terminal(a), ViewMode::terminal(b));
    EXPECT_NE(ViewMode::terminal(a), ViewMode::browser(a));
    EXPECT_EQ(ViewMode::triage(), ViewMode{});

    PullRequestInfo absent{7, QUrl(u"https://example.com/pr/7"_s), std::nullopt, PullRequestInfo::Host::github};
    PullRequestInfo empty = absent;
    // QString() still fills the optional, so an empty title must differ from an absent one.
    empty.title = QString();
    EXPECT_NE(absent, empty);
}

TEST(SessionValueTypes, PullRequestHostTextRoundTrips)
{
    for (auto host : {PullRequestInfo::Host::github, PullRequestInfo::Host::gitlab})
        EXPECT_EQ(pullRequestHostFromString(toString(host)), host);
    // Matching is exact: other casing or empty text gives nullopt, not a default host.
    EXPECT_EQ(pullRequestHostFromString(u"GitHub"), std::nullopt);
    EXPECT_EQ(pullRequestHostFromString(u""), std::nullopt);
}

TEST(SessionRecords, APageReopensOnlyFromAWholeUrlThatReadsBackEqual)
{
    struct Case {
        QString text;
        bool kept;
    };
    const Case cases[] = {
        {u"https://example.com/a b?q=1#top"_s, true},
        {u"file:///tmp/my%20notes.md"_s, true},
        {u"https:#/a b?c#d"_s, true},
        {u"file       :/  M"_s, false},
        {u"####file :/x"_s, false},
        {u"notes.md"_s, false},
        {u"http://exa mple.com/"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto record = openTabRecordFromJson(QJsonObject{{u"cwd"_s, u"/tmp"_s}, {u"paneURL"_s, c.text}});
        // A rejected paneURL costs only that field; the record itself must still load.
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->paneURL.has_value(), c.kept);
        // Compares records, not text, so the URL may be spelled differently once written out.
        EXPECT_EQ(openTabRecordFromJson(toJson(*record)), record);
    }
}
