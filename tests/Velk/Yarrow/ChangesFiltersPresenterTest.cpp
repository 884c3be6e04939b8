/*
 * Drives ChangesFiltersPresenter over a real model that loads its pull requests from a fake
 * server. A test serves a board, refreshes the model and then reads the menus, labels and chips;
 * what the presenter is told to choose ends up in the model's filters, where some tests check it.
 * The presenter must follow the model across reloads and a change of login, since it is built once
 * per test. The chip layout is tested apart, as a calculation on given widths.
 */
#include "ChangesTestBoard.h"

#include <Velk/Yarrow/Changes/ChangesFiltersPresenter.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using PR = test::ChangesTestBoard::PR;
using Presenter = ChangesFiltersPresenter;

class ChangesFiltersPresenterTest : public ::testing::Test, public test::ChangesTestBoard {
protected:
    // The base classes are constructed before this member, so the model already exists when the
    // presenter is bound to it.
    Presenter presenter{*model};
};

TEST_F(ChangesFiltersPresenterTest, TheRepositoryMenuListsEachRepositoryOnceSorted)
{
    serve({PR{.number = 1, .repository = u"web"_s}});
    refresh(true);
    EXPECT_FALSE(presenter.repositoryMenuShown()) << "one repository: no menu";

    serve({PR{.number = 1, .repository = u"web"_s}, PR{.number = 2, .repository = u"api"_s},
           PR{.number = 3, .repository = u"web"_s}, PR{.number = 4, .repository = u"API"_s}});
    refresh(true);
    EXPECT_TRUE(presenter.repositoryMenuShown());
    // The repeated "web" is merged, but "API" and "api" stay two entries, as only identical
    // spellings count as duplicates here. Filtering ignores case instead, which is why choosing
    // "api" below finds pull requests 2 and 4.
    EXPECT_EQ(presenter.repositories(), (QStringList{u"API"_s, u"api"_s, u"web"_s}));
    EXPECT_EQ(presenter.repositoryLabel(), u"All repos"_s);
    presenter.chooseRepository(u"api"_s);
    EXPECT_EQ(presenter.repositoryLabel(), u"api"_s);
    EXPECT_EQ(model->filteredPullRequests(model->envelope()->pullRequests).size(), 2) << "API and api alike";
    presenter.chooseRepository(std::nullopt);
    EXPECT_EQ(presenter.repositoryLabel(), u"All repos"_s);
}

TEST_F(ChangesFiltersPresenterTest, AFeatureOfAnAccountThatWentIsNeverSelected)
{
    const QUuid alpha = QUuid::createUuid();
    serve({PR{.number = 1}}, {{alpha, u"Auth"_s}});
    refresh(true);
    ASSERT_EQ(presenter.featureRows().size(), 1);

    // A box still on screen after another login: ticking it selects nothing.
    home.writeLogin(u"tok-bravo"_s, server.baseUrl().toString());
    // The new login takes effect for the presenter with this call. No refresh follows, so the rows
    // must vanish without waiting for another load.
    preference.recheckTokenSource();
    EXPECT_TRUE(presenter.featureRows().isEmpty());
    presenter.setFeature(alpha, true);
    EXPECT_TRUE(model->selectedFeatureIDs().isEmpty());
    EXPECT_EQ(presenter.featuresLabel(), u"Features"_s);
}

TEST_F(ChangesFiltersPresenterTest, FeaturesCountTheirSelectionAndClear)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    serve({PR{.number = 1}}, {{a, u"Auth"_s}, {b, u"Billing"_s}});
    refresh(true);
    EXPECT_EQ(presenter.featuresLabel(), u"Features"_s);
    EXPECT_FALSE(presenter.clearShown());
    presenter.setFeature(a, true);
    presenter.setFeature(b, true);
    EXPECT_EQ(presenter.featuresLabel(), u"Features (2)"_s);
    EXPECT_EQ(presenter.featureRows(),
              (QList<Presenter::FeatureRow>{{a, u"Auth"_s, true}, {b, u"Billing"_s, true}}));
    EXPECT_TRUE(presenter.clearShown());

    // This board comes without tags, while the two selected ids stay in the model. The label and
    // the Clear button therefore disagree on purpose: the label counts the selection, the button
    // needs rows to act on.
    serve({PR{.number = 1}});
    refresh(true);
    EXPECT_TRUE(presenter.featureRows().isEmpty());
    EXPECT_FALSE(presenter.clearShown()) << "no tags: only the note, no Clear";
    EXPECT_EQ(presenter.featuresLabel(), u"Features (2)"_s) << "ids of vanished tags still count";
    presenter.clearFeatures();
    EXPECT_EQ(presenter.featuresLabel(), u"Features"_s);
}

TEST_F(ChangesFiltersPresenterTest, FiveContributorChipsThenAnOverflowMenu)
{
    struct Case {
        int contributors;
        qsizetype chips;
        std::optional<QString> overflow;
    };
    for (const Case& c : {Case{5, 5, std::nullopt}, Case{6, 5, u"+1"_s}, Case{0, 0, std::nullopt}}) {
        QList<PR> prs;
        // User i gets contributors - i + 1 pull requests. With six users, user0 has 7 and user5
        // has 2, so the order by count is strict and the one left over after five chips must be
        // "user5 (2)". The numbers 100 * i + n never collide.
        for (int i = 0; i < c.contributors; ++i)
            for (int n = 0; n <= c.contributors - i; ++n)
                prs.append(PR{.number = 100 * i + n, .author = u"user%1"_s.arg(i)});
        serve(prs);
        refresh(true);
        const auto contributors = presenter.contributors();
        EXPECT_EQ(presenter.chips(contributors).size(), c.chips) << c.contributors;
        EXPECT_EQ(Presenter::overflowLabel(contributors), c.overflow) << c.contributors;
        if (c.overflow) {
            EXPECT_EQ(Presenter::overflowItems(contributors),
                      (QList<Presenter::OverflowItem>{{u"user5"_s, u"user5 (2)"_s}}));
        }
    }
}

TEST(ChangesFiltersChips, AsManyChipsAsFitWholeWithTheOverflowButtonAfterThem)
{
    // "All" 40 px, chips of 100, 80, 120, 90 and 70 px, "+N" 30 px, 6 px between any two.
    const Presenter::ChipRowWidths widths{40, {100, 80, 120, 90, 70}, 30, 6};
    struct Case {
        int room;
        qsizetype contributors;
        qsizetype shown;
    };
    // Five chips need 40 + 460 + 5 * 6 = 530 px and no overflow button when there are five
    // contributors. At 529 px one has to go, and the button takes its place: 40 + 390 + 4 * 6 + 6
    // + 30 = 490 px for four chips. With seven contributors the button is needed even beside all
    // five chips, so the limit is 530 + 36 = 566. A row too narrow even for "All" and the button
    // gives 0.
    for (const Case& c : {Case{530, 5, 5}, Case{529, 5, 4}, Case{490, 5, 4}, Case{489, 5, 3}, Case{566, 7, 5},
                          Case{565, 7, 4}, Case{75, 5, 0}, Case{0, 5, 0}, Case{100000, 3, 3}}) {
        EXPECT_EQ(Presenter::chipsThatFit(widths, c.contributors, c.room), c.shown)
            << c.room << " px, " << c.contributors << " contributors";
    }
}

TEST_F(ChangesFiltersPresenterTest, ChipsToggleAndTheOverflowMenuSets)
{
    QList<PR> prs;
    for (int i = 0; i < 6; ++i)
        prs.append(PR{.number = i, .author = u"user%1"_s.arg(i)});
    serve(prs);
    refresh(true);
    presenter.pressChip(u"user1"_s);
    EXPECT_EQ(model->selectedContributor(), u"user1"_s);
    EXPECT_FALSE(presenter.allSelected());
    // All six users have one pull request each, so user1 is at index 1 only because users with
    // equal counts come in login order, which is also the order they were served in.
    EXPECT_TRUE(presenter.chips(presenter.contributors())[1].selected);
    presenter.pressChip(u"user1"_s);
    EXPECT_EQ(model->selectedContributor(), std::nullopt);
    presenter.chooseOverflow(u"user5"_s);
    presenter.chooseOverflow(u"user5"_s);
    EXPECT_EQ(model->selectedContributor(), u"user5"_s) << "the menu sets, it does not toggle";
    // user5 is the sixth contributor and has no chip, so a selection made in the menu leaves every
    // chip unmarked.
    for (const auto& chip : presenter.chips(presenter.contributors()))
        EXPECT_FALSE(chip.selected);
    presenter.pressAll();
    EXPECT_TRUE(presenter.allSelected());
}

} // namespace
} // namespace velk
