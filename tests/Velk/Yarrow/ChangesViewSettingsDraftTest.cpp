/*
 * Checks the editable copy of the view settings that sits between the settings sheet and the
 * Changes model. Stored settings travel from the fake service into the model by a reload, from
 * there into the draft, and back to the service by a PUT on save or reset. The first group covers
 * clamping, column order and failed writes. The second covers ownership: a draft belongs to the
 * product and account it was opened for, and once either changes it is abandoned and writes
 * nothing.
 */
#include "ChangesTestBoard.h"

#include <Velk/Yarrow/Changes/ChangesViewSettingsDraft.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::ChangesColumnKey;
using Reply = test::ChangesTestBoard::Reply;
constexpr auto New = ChangesColumnKey::new_;
constexpr auto Open = ChangesColumnKey::open;
constexpr auto Approved = ChangesColumnKey::approved;
constexpr auto Merged = ChangesColumnKey::merged;

class ChangesViewSettingsDraftTest : public ::testing::Test, public test::ChangesTestBoard {
protected:
    // The base classes are constructed before this member, so the model already exists here, and
    // the draft is destroyed before the model it refers to.
    ChangesViewSettingsDraft draft{*model};
};

TEST_F(ChangesViewSettingsDraftTest, BeforeAnySettingsTheDraftsShowTheDefaults)
{
    // Nothing has been reloaded yet, so the model has no stored settings to hand over.
    draft.shown();
    EXPECT_EQ(draft.columns().size(), 7);
    EXPECT_EQ(draft.newHours(), 12);
    EXPECT_EQ(draft.staleDays(), 5);
}

TEST_F(ChangesViewSettingsDraftTest, StoredThresholdsAreClamped)
{
    struct Case {
        int newHours, staleDays, shownHours, shownDays;
    };
    // Hours are held to 1..336 and days to 1..365. The first case has hours too low and days too
    // high, the second the reverse, so both ends of both ranges are met.
    for (const Case& c : {Case{0, 1000, 1, 365}, Case{500, 0, 336, 1}}) {
        serveSettings({u"open"_s}, c.newHours, c.staleDays);
        refresh(true);
        draft.loadDrafts();
        EXPECT_EQ(draft.newHours(), c.shownHours);
        EXPECT_EQ(draft.staleDays(), c.shownDays);
    }
    // The setters clamp as loading does: 0 hours becomes 1 and 400 days becomes 365.
    draft.setNewHours(0);
    draft.setStaleDays(400);
    EXPECT_EQ(draft.newHours(), 1);
    EXPECT_EQ(draft.staleDays(), 365);
}

TEST_F(ChangesViewSettingsDraftTest, AColumnTurnedOnGoesBeforeTheFirstThatComesLater)
{
    struct Case {
        QStringList start;
        ChangesColumnKey key;
        bool on;
        QList<ChangesColumnKey> result;
    };
    // The place depends on the standard column order, not on the end of the list. Turning Open on
    // in merged, new puts it before Merged, the first entry that ranks later, although New ranks
    // earlier and now follows both. With no later entry the column is appended, and one that is
    // already on is not added twice.
    const QList<Case> cases{
        {{u"new"_s, u"open"_s, u"merged"_s}, Approved, true, {New, Open, Approved, Merged}},
        {{u"new"_s, u"open"_s, u"approved"_s, u"merged"_s}, Open, false, {New, Approved, Merged}},
        {{u"merged"_s, u"new"_s}, Open, true, {Open, Merged, New}},
        {{u"open"_s}, Merged, true, {Open, Merged}},
        {{u"open"_s}, Open, true, {Open}},
    };
    for (const Case& c : cases) {
        serveSettings(c.start);
        refresh(true);
        draft.loadDrafts();
        draft.setColumn(c.key, c.on);
        EXPECT_EQ(draft.columns(), c.result) << c.start.join(u',').toStdString();
    }
}

TEST_F(ChangesViewSettingsDraftTest, SaveIsOffWithoutColumnsAndClosesTheSheetEvenOnFailure)
{
    serveSettings({u"open"_s});
    refresh(true);
    draft.shown();
    draft.setColumn(Open, false);
    EXPECT_FALSE(draft.saveEnabled());
    draft.setColumn(Merged, true);
    EXPECT_TRUE(draft.saveEnabled());
    server.route("PUT", "/api/cli/changes/view-settings", Reply::json(500, "{}"));
    bool dismissed = false;
    // The local flag can be captured by reference because waitFor returns after the save has
    // ended.
    QCoro::waitFor(draft.save([&] { dismissed = true; }));
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(model->toast(), u"Couldn't save view settings."_s);
}

TEST_F(ChangesViewSettingsDraftTest, ResetShowsWhatTheModelHoldsAndDropsTheEdits)
{
    serveSettings({u"open"_s}, 8, 3);
    refresh(true);
    draft.shown();
    draft.setColumn(Merged, true);
    draft.setNewHours(40);
    server.route("PUT", "/api/cli/changes/view-settings",
                 Reply::json(200, yarrow::test::viewSettingsBody({u"new"_s, u"stale"_s}, 12, 5)));
    // The reply differs from both the stored settings and the edits, so the values checked next
    // can come from neither.
    QCoro::waitFor(draft.reset());
    EXPECT_EQ(draft.columns(), (QList<ChangesColumnKey>{New, ChangesColumnKey::stale}));
    EXPECT_EQ(draft.newHours(), 12);

    draft.setNewHours(99);
    server.route("PUT", "/api/cli/changes/view-settings", Reply::json(500, "{}"));
    QCoro::waitFor(draft.reset());
    EXPECT_EQ(draft.newHours(), 12) << "a failed reset shows the settings the model still holds";
}

// Two windows share the chosen product; a second product and a second account are on the same service.
class ChangesViewSettingsOwnerTest : public ChangesViewSettingsDraftTest {
protected:
    // The draft is opened after the reload, which ties it to Velk. The edit to 9 stale days
    // differs from the stored 5, so a save that lands can be told from one that does not.
    void SetUp() override
    {
        preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}, {test::appId(1), u"ops"_s, u"Ops"_s}});
        serveSettings({u"open"_s}, 12, 5);
        refresh(true);
        draft.shown();
        draft.setStaleDays(9);
        server.route("PUT", "/api/cli/changes/view-settings",
                     Reply::json(200, yarrow::test::viewSettingsBody({u"open"_s}, 12, 9)));
    }

    // Saves as the sheet's Save does; true when the sheet was told to close.
    bool save()
    {
        bool dismissed = false;
        // The result says that the sheet was closed, not that anything was written: an abandoned
        // draft closes it without a PUT.
        QCoro::waitFor(draft.save([&] { dismissed = true; }));
        return dismissed;
    }
};

TEST_F(ChangesViewSettingsOwnerTest, AnotherProductChosenInAnotherWindowClosesTheEditorWhichWritesNothing)
{
    std::unique_ptr<ChangesModel> otherWindow = makeModel();
    preference.setSelectedAppId(test::appId(1));
    EXPECT_TRUE(draft.abandoned());
    EXPECT_EQ(model->toast(), ChangesViewSettingsDraft::productChangedText());
    EXPECT_FALSE(draft.saveEnabled());
    // After this reload the model belongs to Ops, so a save that merely wrote to the model's
    // current product would send Velk's edits there.
    refresh(true);
    EXPECT_TRUE(save());
    QCoro::waitFor(draft.reset());
    EXPECT_TRUE(server.requests("PUT", "/api/cli/changes/view-settings").isEmpty())
        << "nothing written to Ops, nor to Velk, whose editor was given up";
}

TEST_F(ChangesViewSettingsOwnerTest, ANewLoginClosesTheEditorWhichWritesNothingToTheNewAccount)
{
    // The login file rewritten for another account, noticed as the watcher notices it, and that
    // account's products fetched.
    home.writeLogin(u"tok-bravo"_s, server.baseUrl().toString());
    server.route("GET", "/api/cli/apps", Reply::json(200, test::appListBody({u"bravo-ops"_s, u"bravo-web"_s})));
    preference.recheckTokenSource();
    QCoro::waitFor(preference.loadAppsIfNeeded());
    ASSERT_EQ(preference.selectedApp()->slug, u"bravo-ops"_s);
    EXPECT_TRUE(draft.abandoned());
    EXPECT_EQ(model->toast(), ChangesViewSettingsDraft::accountChangedText());
    EXPECT_TRUE(save());
    EXPECT_TRUE(server.requests("PUT", "/api/cli/changes/view-settings").isEmpty());
}

TEST_F(ChangesViewSettingsOwnerTest, ALoginChangedUnnoticedUntilSaveWritesNothing)
{
    // Unlike the test above, nobody rechecks the token source here, so the change has to be found
    // by the save itself, before it sends its request.
    home.writeLogin(u"tok-bravo"_s, server.baseUrl().toString());
    EXPECT_TRUE(save());
    EXPECT_TRUE(draft.abandoned()) << "reading the credentials at Save notices the new login";
    EXPECT_TRUE(server.requests("PUT", "/api/cli/changes/view-settings").isEmpty());
}

TEST_F(ChangesViewSettingsOwnerTest, WhileTheSameProductStaysTheSaveLandsOnIt)
{
    std::unique_ptr<ChangesModel> otherWindow = makeModel();
    QCoro::waitFor(otherWindow->refresh(true));
    // Choosing the product that is already chosen is no change of owner, and neither is a reload
    // in the other window.
    preference.setSelectedAppId(test::appId(0));
    EXPECT_FALSE(draft.abandoned());
    EXPECT_TRUE(save());
    const auto puts = server.requests("PUT", "/api/cli/changes/view-settings");
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts.first().queryItems(), (QList<std::pair<QString, QString>>{{u"app"_s, u"velk"_s}}));
    EXPECT_EQ(puts.first().header("Authorization"), "Bearer tok-changes");
    // The GET route still answers 5 stale days, so the 9 comes from the save and not from a
    // reload.
    EXPECT_EQ(model->viewSettings()->effective.staleDays, 9);
}

} // namespace
} // namespace velk
