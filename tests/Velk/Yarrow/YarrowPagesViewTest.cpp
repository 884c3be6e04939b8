/*
 * Builds the feature page, the digest card and the reference chips as real widgets and reads them
 * back through their label texts, child widgets, accessible roles and the clipboard. Their data
 * comes from JSON fixtures decoded into yarrow types, or is put together by hand where a test
 * needs a value to be absent. The page tests share a class that supplies the decoded content, a
 * fixed time and a pins store. A widget that is grabbed or clicked is shown and waited for first.
 */
#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Documents/ReferenceChipButton.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Pages/CopyPathsButton.h>
#include <Velk/Yarrow/Pages/DigestCardView.h>
#include <Velk/Yarrow/Pages/InitialsAvatar.h>
#include <Velk/Yarrow/Pages/PageRowButton.h>
#include <Velk/Yarrow/Pages/PlanFeatureView.h>
#include <Velk/Yarrow/Pins/BellButton.h>
#include <Velk/Yarrow/Pins/PinsStore.h>
#include <VelkYarrow/YarrowDecoder.h>

#include <support/WaitUntil.h>

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

QByteArray fixture(const char* name)
{
    // The directory macro has to be a string literal, since it is joined to the slash at compile
    // time. A file that can't be opened fails the test by name and then reads as empty.
    QFile file(QStringLiteral(VELK_YARROW_VIEW_FIXTURES "/") + QLatin1StringView(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// A member that doesn't decode is reported under its key and replaced by a default T, so the
// caller never dereferences an empty result and the test still ends as failed.
template <class T>
T decodeMember(const QJsonObject& object, const QString& key)
{
    auto decoded = yarrow::readJson<T>(object.value(key));
    EXPECT_TRUE(decoded.has_value()) << key.toStdString();
    return decoded ? std::move(*decoded) : T{};
}

// The ASSERT inside returns from this helper alone: a picture that can't be saved fails the test,
// but the caller runs on.
void saveScreenshots(QWidget& widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(VELK_SCREENSHOTS));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        widget.setPalette(stockWidgetPalette(appearance));
        widget.setAutoFillBackground(true);
        // Delivers what the palette change has posted, so that the grab shows the new appearance.
        QCoreApplication::processEvents();
        const QString suffix = appearance == Appearance::light ? u"-light.png"_s : u"-dark.png"_s;
        ASSERT_TRUE(widget.grab().save(QStringLiteral(VELK_SCREENSHOTS "/") + name + suffix));
    }
}

QStringList labelTexts(const QWidget& widget)
{
    // The search covers the whole widget tree, hidden labels included, so a text found here proves
    // that the label exists, not that it is on screen.
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

TEST(DigestCardView, ShowsTheFixtureDigest)
{
    const auto envelope = yarrow::YarrowDecoder::shared().decode<yarrow::YarrowDigestEnvelope>(fixture("digest-card.json"));
    // Both levels are optional: decoding can fail, and an envelope can come without a digest.
    ASSERT_TRUE(envelope && envelope->digest);
    DigestCardView card(*envelope->digest);
    card.resize(760, 720);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));

    const QStringList texts = labelTexts(card);
    EXPECT_TRUE(texts.contains(u"12 events \u00B7 3 contributors \u00B7 web-app"_s));
    EXPECT_TRUE(texts.contains(u"at risk"_s));
    EXPECT_FALSE(texts.contains(u"Blocked"_s));
    QStringList initials;
    for (const InitialsAvatar* avatar : card.findChildren<InitialsAvatar*>())
        initials.append(avatar->initials());
    // Compares the order as well as the letters. The last avatar carries a middle dot in place of
    // initials.
    EXPECT_EQ(initials, (QStringList{u"MO"_s, u"A"_s, u"\u00B7"_s}));
    saveScreenshots(card, u"digest-card"_s);
}

TEST(DigestCardView, AChipWithoutAnAddressReadsAsTextAndOneWithAnAddressAsAButton)
{
    yarrow::YarrowReference ticket;
    ticket.type = u"linear"_s;
    ticket.label = u"VEL-7"_s;
    yarrow::YarrowReference pullRequest;
    pullRequest.type = u"pr"_s;
    pullRequest.label = u"#214"_s;
    pullRequest.url = u"https://git.example/web-app/pull/214"_s;
    // Of the two references only the second has a url, and the roles expected below follow from
    // that.
    ReferenceChipButton plain({0, 0, ticket});
    ReferenceChipButton link({0, 1, pullRequest});
    QAccessibleInterface* plainReading = QAccessible::queryAccessibleInterface(&plain);
    EXPECT_EQ(plainReading->role(), QAccessible::StaticText);
    EXPECT_EQ(plainReading->text(QAccessible::Name), u"VEL-7"_s);
    // An interface without actions may be null, which is read as an empty list of names.
    EXPECT_EQ(plainReading->actionInterface() ? plainReading->actionInterface()->actionNames() : QStringList(),
              QStringList()) << "nothing to press";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&link)->role(), QAccessible::Button);
}

TEST(DigestCardView, AnUnknownNarrativeShowsTheUpdateNotice)
{
    // Nothing but the counts is set, so there is no narrative for the card to recognise. Counts of
    // 1 also bring out the singular: "1 event" here against "12 events" for the fixture.
    yarrow::YarrowDigest digest;
    digest.eventCount = 1;
    digest.contributorCount = 1;
    DigestCardView card(digest);
    const QStringList texts = labelTexts(card);
    EXPECT_TRUE(texts.contains(u"This digest uses a narrative format Velk doesn't recognize yet \u2014 please update Velk."_s));
    EXPECT_TRUE(texts.contains(u"1 event \u00B7 1 contributor"_s));
    EXPECT_FALSE(texts.contains(u"By Contributor"_s));
}

// The feature page over the fixture, with a pins store that has nothing to talk to.
class PlanFeatureViewTest : public ::testing::Test {
protected:
    // Decodes the members of one file one by one, as if they were separate answers. The product is
    // made by hand.
    PlanFeatureView::Content content()
    {
        const QJsonObject object = QJsonDocument::fromJson(fixture("feature-page.json")).object();
        return {decodeMember<yarrow::YarrowFeature>(object, u"feature"_s),
                decodeMember<yarrow::YarrowFeatureStatus>(object, u"status"_s),
                decodeMember<QList<yarrow::YarrowEventSummary>>(object, u"events"_s),
                decodeMember<QList<yarrow::YarrowSpecSummary>>(object, u"specs"_s),
                YarrowProduct{{test::appId(0), u"velk"_s, u"Velk"_s}, u"tok-pages"_s}};
    }

    // Ages on the page are worked out against this time instead of the clock, which keeps "Updated
    // 2 hours ago" true on whatever day the test runs.
    const QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);
    test::YarrowTestHome home;
    // Members are built in the order they are declared: the preference needs the keychain and the
    // pins store needs the preference, so these lines can't change places.
    Keychain keychain;
    YarrowPreference preference{keychain, YarrowDeployment{}};
    PinsStore pins{preference};
};

TEST_F(PlanFeatureViewTest, ShowsTheFixtureFeatureAndListsFiveEventsUntilAskedForMore)
{
    // Collecting the titles, rather than setting a flag, also catches a click that is reported
    // twice.
    QList<QString> selected;
    PlanFeatureView page(content(), [&](const yarrow::YarrowSpecSummary& spec) { selected.append(spec.title); }, pins, now);
    page.resize(760, 900);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    const QStringList texts = labelTexts(page);
    EXPECT_TRUE(texts.contains(u"Updated 2 hours ago"_s));
    EXPECT_TRUE(texts.contains(u"3 paths across 2 repos"_s));
    ASSERT_EQ(page.findChildren<BellButton*>().size(), 1);
    EXPECT_EQ(page.findChildren<BellButton*>()[0]->presenter().entity().id, u"9B2C1E4A-6D3F-4A8B-9C7E-1F2A3B4C5D6E"_s);

    // The content has six events. Five are listed and the toggle offers the remaining 1; after a
    // click there are 6 rows and the toggle offers to go back.
    ASSERT_EQ(page.activityRows().size(), 5);
    EXPECT_EQ(page.activityRows()[0]->toolTip(), u"merged \u00B7 @mira \u00B7 retry \u00B7 +120 \u2212""14"_s);
    EXPECT_EQ(page.activityToggle()->text(), u"Show 1 more"_s);
    saveScreenshots(page, u"feature-page"_s);

    QTest::mouseClick(page.activityToggle(), Qt::LeftButton);
    ASSERT_EQ(page.activityRows().size(), 6);
    EXPECT_EQ(page.activityToggle()->text(), u"Show fewer"_s);
    // Guarded because the widget outlives its place in the list: activityRows() is back to 5 right
    // after the click, while the row itself is deleted later and then reads as null.
    const QPointer<PageRowButton> sixth = page.activityRows()[5];
    QTest::mouseClick(page.activityToggle(), Qt::LeftButton);
    EXPECT_EQ(page.activityRows().size(), 5);
    // The row that goes fades out first, then is gone.
    EXPECT_TRUE(velk::test::waitUntil([&] { return sixth.isNull(); }));

    // The activity rows are buttons of the same type, so the spec's row is picked out by its
    // accessible name.
    PageRowButton* specRow = nullptr;
    for (PageRowButton* row : page.findChildren<PageRowButton*>())
        if (row->accessibleName() == u"Saved cards"_s)
            specRow = row;
    ASSERT_TRUE(specRow);
    QTest::mouseClick(specRow, Qt::LeftButton);
    EXPECT_EQ(selected, (QList<QString>{u"Saved cards"_s}));
}

TEST_F(PlanFeatureViewTest, ACopyPutsThePathsOnTheClipboardAndSaysCopiedForAMoment)
{
    PlanFeatureView page(content(), {}, pins, now);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* copy = page.findChild<CopyPathsButton*>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text(), u"Copy paths"_s);

    // Started before the click, so the time measured covers the whole spell of "Copied". It must
    // be at least 1200 ms, and the 10 s limit leaves room for a slow machine.
    QElapsedTimer elapsed;
    elapsed.start();
    QTest::mouseClick(copy, Qt::LeftButton, {}, QPoint(copy->width() / 2, copy->height() / 2));
    EXPECT_EQ(copy->text(), u"Copied"_s);
    // One block for each repo, with its name and a colon, its paths indented by two spaces and a
    // blank line between blocks: 1 path and 2 paths, the 3 across 2 repos of the label.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"api:\n  cmd/pay/**\n\nweb:\n  src/checkout/**\n  lib/pay.ts"_s);
    ASSERT_TRUE(test::waitUntil([&] { return copy->text() == u"Copy paths"_s; }, 10s));
    EXPECT_GE(elapsed.elapsed(), 1200);
}

TEST_F(PlanFeatureViewTest, AFeatureWithoutIdOrSummaryLeavesThemOut)
{
    // Starts from the full content and takes values away, so what is absent below follows from
    // what was removed here.
    PlanFeatureView::Content bare = content();
    bare.feature.uuid.reset();
    bare.feature.updatedAt.reset();
    // A status that is present but empty is another case than no status at all, and so is an empty
    // summary compared with an unset one.
    bare.status = yarrow::YarrowFeatureStatus{};
    bare.status->summary = QList<yarrow::RichTextPart>{};
    bare.feature.description = QString();
    bare.events.clear();
    bare.feature.patternsByRepo.clear();
    PlanFeatureView page(bare, {}, pins, now);
    EXPECT_TRUE(page.findChildren<BellButton*>().isEmpty());
    EXPECT_EQ(page.activityToggle(), nullptr);
    EXPECT_EQ(page.findChild<CopyPathsButton*>(), nullptr);
    const QStringList texts = labelTexts(page);
    EXPECT_FALSE(texts.contains(u"Sources"_s));
    EXPECT_FALSE(texts.contains(u"Recent activity"_s));
    // The specs were left in, which shows that the page still builds the sections that have
    // content.
    EXPECT_TRUE(texts.contains(u"Related specs"_s));
}

} // namespace
} // namespace velk
