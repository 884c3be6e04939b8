/*
 * Compares the strings and choices that ChangesCardText derives from a pull request with expected
 * values: age, meta line, tags, bell entity, author and the place a link opens in. The functions
 * are called directly, without a model, server or widget, and the time is passed in. Most tests
 * take a copy from pullRequest(), change the fields they are about and compare the result. Cases
 * sit in local tables, and where a loop needs it the failing case prints its name or number.
 */
#include <Velk/Yarrow/Changes/ChangesCardText.h>
#include <VelkYarrow/UuidText.h>

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using Target = ChangesCardText::Target;

// A fixed moment in UTC keeps the ages exact, whatever the clock or time zone of the machine that
// runs the tests.
const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

// Leaves the dates, tags and draft flag at their defaults, so a test that sets one of them knows
// that nothing else affects the text.
yarrow::YarrowPullRequest pullRequest()
{
    yarrow::YarrowPullRequest pr;
    pr.id = QUuid(u"1b4e28ba-2fa1-11d2-883f-0016d3cca427"_s);
    pr.prNumber = 42;
    pr.repository = u"api-server"_s;
    pr.title = u"Fix login redirect"_s;
    return pr;
}

TEST(ChangesCardTextTest, AgesAreWholeUnitsUpToMonths)
{
    struct Case {
        qint64 secondsAgo;
        QString text;
    };
    const qint64 minute = 60, hour = 3600, day = 86400;
    // The cases stand on both sides of each unit's limit, and ages round down: 59 * 60 + 59 = 3599
    // s is still 59m, 3600 s is 1h. A month counts as 30 days and there is no year unit, so 389
    // days / 30 gives 12mo. The -600 case puts the event ten minutes after now, which must not
    // give a negative age.
    for (const Case& c : {Case{-600, u"just now"_s}, Case{59, u"just now"_s}, Case{5 * minute, u"5m ago"_s},
                          Case{59 * minute + 59, u"59m ago"_s}, Case{hour, u"1h ago"_s},
                          Case{23 * hour + 59 * minute, u"23h ago"_s}, Case{day, u"1d ago"_s},
                          Case{29 * day + 23 * hour, u"29d ago"_s}, Case{30 * day, u"1mo ago"_s},
                          Case{59 * day, u"1mo ago"_s}, Case{60 * day, u"2mo ago"_s}, Case{389 * day, u"12mo ago"_s}}) {
        auto pr = pullRequest();
        pr.lastEventAt = now.addSecs(-c.secondsAgo);
        EXPECT_EQ(ChangesCardText::relativeAge(pr, now), c.text) << c.secondsAgo;
    }
}

TEST(ChangesCardTextTest, TheAgeFollowsTheLastEventThenTheUpdateThenTheCreation)
{
    auto pr = pullRequest();
    // With none of the three dates set, the age is empty text, not "just now".
    EXPECT_EQ(ChangesCardText::relativeAge(pr, now), u""_s);
    pr.createdAt = now.addSecs(-60);
    pr.updatedAt = now.addSecs(-7200);
    EXPECT_EQ(ChangesCardText::relativeAge(pr, now), u"2h ago"_s) << "the update wins even when the creation is later";
    pr.lastEventAt = now.addSecs(-3 * 86400);
    EXPECT_EQ(ChangesCardText::relativeAge(pr, now), u"3d ago"_s);
}

TEST(ChangesCardTextTest, TheMetaLineNamesNumberRepositoryAndDraft)
{
    struct Case {
        bool showRepo;
        bool draft;
        QString text;
    };
    for (const Case& c : {Case{true, false, u"#42 \u00b7 api-server"_s}, Case{true, true, u"#42 \u00b7 api-server \u00b7 Draft"_s},
                          Case{false, true, u"#42 \u00b7 Draft"_s}, Case{false, false, u"#42"_s}}) {
        auto pr = pullRequest();
        pr.draft = c.draft;
        EXPECT_EQ(ChangesCardText::metaLine(pr, c.showRepo), c.text);
    }
}

TEST(ChangesCardTextTest, TagsFollowTheAppsOrderAndUnknownIdsAreIgnored)
{
    const yarrow::YarrowFeatureTag a{QUuid::createUuid(), u"Auth"_s, {}};
    const yarrow::YarrowFeatureTag b{QUuid::createUuid(), u"Billing"_s, {}};
    const yarrow::YarrowFeatureTag c{QUuid::createUuid(), u"Cache"_s, {}};
    auto pr = pullRequest();
    // The ids are stored as Billing, unknown, Auth, yet the line reads Auth, Billing: the order
    // comes from the list passed in, and an id without an entry there leaves no gap or stray
    // separator.
    pr.featureTagIDs = {b.id, QUuid::createUuid(), a.id};
    EXPECT_EQ(ChangesCardText::tagLine(pr, {a, b, c}), u"Auth \u00b7 Billing"_s);
    pr.featureTagIDs = {QUuid::createUuid()};
    EXPECT_EQ(ChangesCardText::tagLine(pr, {a, b, c}), u""_s);
}

TEST(ChangesCardTextTest, TheBellNamesThePullRequest)
{
    const BellPresenter::Entity entity = ChangesCardText::bellEntity(pullRequest());
    EXPECT_EQ(entity.type, u"change"_s);
    // The id is expected in upper case and without braces, while QUuid::toString() gives lower
    // case with braces by default, so the plain Qt text would not match.
    EXPECT_EQ(entity.id, u"1B4E28BA-2FA1-11D2-883F-0016D3CCA427"_s);
    EXPECT_EQ(entity.label, u"#42 Fix login redirect"_s);
    EXPECT_EQ(entity.meta, (QMap<QString, QString>{{u"repo"_s, u"api-server"_s}, {u"pr_number"_s, u"42"_s}}));
}

TEST(ChangesCardTextTest, TheAuthorShowsAnImageAnInitialOrNothing)
{
    using Kind = ChangesCardText::AvatarKind;
    const QUrl image(u"https://avatars.example/1.png"_s);
    EXPECT_EQ(ChangesCardText::avatarKind(std::nullopt, image), Kind::image);
    EXPECT_EQ(ChangesCardText::avatarKind(u"octo"_s, std::nullopt), Kind::initial);
    EXPECT_EQ(ChangesCardText::avatarKind(std::nullopt, std::nullopt), Kind::none);
    EXPECT_EQ(ChangesCardText::initial(u"octo"_s), u"O"_s);
    EXPECT_EQ(ChangesCardText::initial(u""_s), u""_s);
    // The letter and its combining accent are two UTF-16 units. Taking only the first QChar would
    // give a bare E.
    EXPECT_EQ(ChangesCardText::initial(u"e\u0301tienne"_s), u"E\u0301"_s) << "a whole character, accent included";
    EXPECT_EQ(ChangesCardText::authorText(std::nullopt), u"Unknown"_s);
    // Only a missing author becomes "Unknown"; a login that is present but empty stays empty.
    EXPECT_EQ(ChangesCardText::authorText(u""_s), u""_s);
}

TEST(ChangesCardTextTest, APullRequestOpensBesideATerminalOfTheWindowOrInTheBrowser)
{
    const QUuid t1 = QUuid::createUuid();
    const QUuid t2 = QUuid::createUuid();
    const QUrl web(u"https://git.example/pr/42"_s);
    struct Case {
        const char* name;
        std::optional<QUrl> url;
        std::optional<QUuid> active;
        QList<QUuid> terminals;
        Target target;
    };
    // An empty Target means that nothing opens. The active terminal wins over the list order (t2
    // although t1 comes first), and the first terminal is used only when none is active. The
    // scheme is checked before that: the vscode address opens nothing even with t1 active, while
    // HTTP in capitals is accepted and kept as written.
    const QList<Case> cases{
        {"no address", std::nullopt, t2, {t1, t2}, {}},
        {"shown terminal", web, t2, {t1, t2}, {Target::Kind::terminalPane, web, t2}},
        {"board shown: first terminal", web, std::nullopt, {t1, t2}, {Target::Kind::terminalPane, web, t1}},
        {"no terminal", web, std::nullopt, {}, {Target::Kind::systemBrowser, web, {}}},
        {"file address", QUrl(u"file:///etc/passwd"_s), std::nullopt, {}, {}},
        {"custom scheme", QUrl(u"vscode://open?x"_s), t1, {t1}, {}},
        {"upper-case scheme", QUrl(u"HTTP://git.example/1"_s), std::nullopt, {}, {Target::Kind::systemBrowser, QUrl(u"HTTP://git.example/1"_s), {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangesCardText::target(c.url, c.active, c.terminals), c.target) << c.name;
}

} // namespace
} // namespace velk
