// The Changes widgets offscreen, against the fake service: what each control shows and writes.
#include "ChangesTestBoard.h"

#include <Velk/Yarrow/Changes/ChangesCardList.h>
#include <Velk/Yarrow/Changes/ChangesEmptyView.h>
#include <Velk/Yarrow/Changes/ChangesFeaturePopover.h>
#include <Velk/Yarrow/Changes/ChangesFiltersBar.h>
#include <Velk/Yarrow/Changes/ChangesKanbanColumn.h>
#include <Velk/Yarrow/Changes/ChangesKanbanGrid.h>
#include <Velk/Yarrow/Changes/ChangesPRCard.h>
#include <Velk/Yarrow/Changes/ChangesViewSettingsPopover.h>
#include <Velk/Yarrow/Changes/ChangesViewSettingsSheet.h>
#include <Velk/Yarrow/Changes/FilterCapsuleButton.h>
#include <Velk/Yarrow/Changes/PullRequestTitleButton.h>
#include <Velk/Yarrow/Connection/EmptyKeyView.h>
#include <Velk/Yarrow/Pins/BellButton.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::ChangesColumnKey;
using PR = test::ChangesTestBoard::PR;
using Reply = test::ChangesTestBoard::Reply;

// GoogleTest makes a new fixture for each test, so a test starts from an empty board. Widgets are
// locals of the test body and are destroyed before the model and pins they refer to.
class ChangesWidgetsTest : public ::testing::Test, public test::ChangesTestBoard {
protected:
    // Adds up the items the columns hold, not the card widgets made for them, so cards outside the
    // visible part count as well.
    qsizetype shownCards(const ChangesKanbanGrid& grid)
    {
        qsizetype total = 0;
        for (const ChangesKanbanColumn* column : grid.columns())
            total += column->itemCount();
        return total;
    }
};

TEST_F(ChangesWidgetsTest, TheRepositoryMenuShowsFromTwoRepositoriesSortedOnce)
{
    serve({PR{.number = 1, .repository = u"web"_s}});
    refresh(true);
    ChangesFiltersBar bar(*model);
    bar.show();
    EXPECT_FALSE(bar.repositoryButton()->isVisible());

    serve({PR{.number = 1, .repository = u"web"_s}, PR{.number = 2, .repository = u"api"_s},
           PR{.number = 3, .repository = u"web"_s}});
    refresh(true);
    EXPECT_TRUE(bar.repositoryButton()->isVisible());
    EXPECT_EQ(bar.repositoryButton()->text(), u"All repos"_s);
    // The signal is emitted by hand because the menu is not opened here. QMenu emits it just
    // before showing, so the entries are read in the state a user would meet.
    Q_EMIT bar.repositoryMenu()->aboutToShow();
    QStringList titles;
    for (QAction* action : bar.repositoryMenu()->actions())
        titles.append(action->isSeparator() ? u"-"_s : action->text());
    EXPECT_EQ(titles, (QStringList{u"All repos"_s, u"-"_s, u"api"_s, u"web"_s}));
    // The separator is an action too: index 0 is All repos, 1 the separator, 2 api and 3 web.
    bar.repositoryMenu()->actions().at(3)->trigger();
    EXPECT_EQ(model->activeRepo(), u"web"_s);
    EXPECT_EQ(bar.repositoryButton()->text(), u"web"_s);
}

TEST_F(ChangesWidgetsTest, TypingFiltersTheGridOnEachKeystroke)
{
    serve({PR{.number = 1, .title = u"Fix login"_s}, PR{.number = 2, .title = u"Fix cache"_s},
           PR{.number = 3, .title = u"Docs"_s}});
    refresh(true);
    ChangesFiltersBar bar(*model);
    ChangesKanbanGrid grid(*model, pins, nullptr);
    bar.show();
    grid.show();
    EXPECT_EQ(shownCards(grid), 3);
    // Matching ignores case: "fi" finds Fix login and Fix cache but not Docs. The next keys make
    // it "fix l", which leaves Fix login, and Backspace gives "fix " with both again.
    QTest::keyClicks(&bar.searchField(), u"fi"_s);
    EXPECT_EQ(model->searchQuery(), u"fi"_s);
    EXPECT_EQ(shownCards(grid), 2);
    QTest::keyClicks(&bar.searchField(), u"x l"_s);
    EXPECT_EQ(shownCards(grid), 1);
    QTest::keyClick(&bar.searchField(), Qt::Key_Backspace);
    EXPECT_EQ(model->searchQuery(), u"fix "_s);
    EXPECT_EQ(shownCards(grid), 2);
}

TEST_F(ChangesWidgetsTest, FiveContributorChipsThenPlusOne)
{
    QList<PR> prs;
    // Contributor i gets 7 - i pull requests, from 7 for user0 down to 2 for user5, so the ranking
    // has no ties and user5 is the one left for the menu. The factor 100 keeps the numbers unique.
    for (int i = 0; i < 6; ++i)
        for (int n = 0; n <= 6 - i; ++n)
            prs.append(PR{.number = 100 * i + n, .author = u"user%1"_s.arg(i)});
    serve(prs);
    refresh(true);
    ChangesFiltersBar bar(*model);
    bar.show();
    ASSERT_TRUE(bar.overflowButton());
    EXPECT_EQ(bar.overflowButton()->text(), u"+1"_s);
    ASSERT_EQ(bar.overflowMenu()->actions().size(), 1);
    EXPECT_EQ(bar.overflowMenu()->actions().first()->text(), u"user5 (2)"_s);
    // "All" and five chips, then the overflow button.
    EXPECT_EQ(bar.contributorRow().layout()->count(), 7);
    bar.overflowMenu()->actions().first()->trigger();
    EXPECT_EQ(model->selectedContributor(), u"user5"_s);
}

TEST_F(ChangesWidgetsTest, ANarrowBarShowsWholeNamesAndMovesTheChipsThatDoNotFitIntoTheMenu)
{
    QList<PR> prs;
    // Five contributors with 6 down to 2 pull requests: few enough that a wide bar needs no
    // overflow button, so one that appears is due to the width.
    for (int i = 0; i < 5; ++i)
        for (int n = 0; n <= 5 - i; ++n)
            prs.append(PR{.number = 100 * i + n, .author = u"contributor-number-%1"_s.arg(i)});
    serve(prs);
    refresh(true);
    ChangesFiltersBar bar(*model);
    bar.show();
    const QLayout& row = *bar.contributorRow().layout();
    // Collects the contributor chips afresh on every call, since the bar replaces them as it
    // changes. Index 0 is the All chip and the overflow button is no contributor, so both are left
    // out.
    const auto chips = [&] {
        QList<QWidget*> found;
        for (int index = 0; index < row.count(); ++index)
            if (QWidget* chip = row.itemAt(index)->widget(); chip != bar.overflowButton() && index > 0)
                found << chip;
        return found;
    };
    // A chip narrower than its size hint would have to cut its name.
    const auto wholeNames = [&] {
        for (QWidget* chip : chips())
            if (chip->width() < chip->sizeHint().width())
                return false;
        return true;
    };
    // This is the state before resizing. It shows that the later loss of chips comes from the
    // narrower bar.
    ASSERT_EQ(chips().size(), 5);

    for (const int width : {700, 560, 460}) {
        SCOPED_TRACE(width);
        bar.resize(width, bar.height());
        // The resize and the new layout arrive through the event loop, so the test waits for both
        // before it looks at the chips.
        ASSERT_TRUE(test::waitUntil([&] { return bar.width() == width && row.geometry().width() > 0; }));
        ASSERT_TRUE(test::waitUntil([&] { return chips().size() < 5 && wholeNames(); }))
            << chips().size() << " chips, the first " << (chips().isEmpty() ? 0 : chips().first()->width()) << " px wide";
        ASSERT_TRUE(bar.overflowButton());
        // Chips and menu entries together must still make five: with 3 chips left the button reads
        // +2 and the menu has 2 entries, so no contributor is lost.
        EXPECT_EQ(bar.overflowButton()->text(), u"+"_s + QString::number(5 - chips().size()));
        EXPECT_EQ(bar.overflowMenu()->actions().size(), 5 - chips().size());
        // The search field's own geometry is relative to its parent widget, so the parent's left
        // edge is the one compared with the row of chips.
        EXPECT_LE(bar.contributorRow().geometry().right(), bar.searchField().parentWidget()->geometry().left())
            << "the chips stay clear of the search field";
    }
    // Growing again must bring the chips back out of the menu and remove the button, so the
    // fitting has to work in both directions.
    bar.resize(1600, bar.height());
    EXPECT_TRUE(test::waitUntil([&] { return chips().size() == 5 && !bar.overflowButton(); }));
}

TEST_F(ChangesWidgetsTest, TheFiltersAreWorkedWithTheKeyboardWhichStaysPutAsTheyChange)
{
    const QUuid auth = QUuid::createUuid();
    serve({PR{.number = 1, .author = u"ada"_s}, PR{.number = 2, .author = u"bob"_s}},
          {{auth, u"Auth"_s}, {QUuid::createUuid(), u"Billing"_s}});
    refresh(true);
    ChangesFiltersBar bar(*model);
    bar.show();
    bar.activateWindow();
    // Qt gives keyboard focus to widgets of the active window, so the focus checks below mean
    // nothing until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    const QLayout& chips = *bar.contributorRow().layout();

    // Space on a chip picks its contributor; the chips are made again and the keyboard stays on it.
    QWidget* chip = chips.itemAt(1)->widget();
    // Both contributors have one pull request, so the test reads the name from the chip and
    // assumes nothing about which of them comes first.
    const QString login = chip->accessibleName();
    ASSERT_FALSE(login.isEmpty());
    EXPECT_EQ(chip->focusPolicy(), Qt::TabFocus);
    chip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chip, Qt::Key_Space);
    EXPECT_EQ(model->selectedContributor(), login);
    // From here on the old pointer serves for comparison and is not followed, because the rebuild
    // may have deleted that chip. The new one is fetched from the layout again.
    ASSERT_TRUE(test::waitUntil([&] { return chips.itemAt(1)->widget() != chip; }));
    EXPECT_EQ(QApplication::focusWidget(), chips.itemAt(1)->widget());
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), login);

    // Return on Features opens the popover with the keyboard on its first box; Space ticks it, the
    // keyboard stays on it as the popover is made again, and Esc gives it back to the button.
    FilterCapsuleButton& features = bar.featuresButton();
    features.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&features, Qt::Key_Return);
    ChangesFeaturePopover& popover = bar.featurePopover();
    ASSERT_TRUE(test::waitUntil([&] { return popover.isVisible(); }));
    auto* first = qobject_cast<QCheckBox*>(QApplication::focusWidget());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), u"Auth"_s);
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_EQ(bar.presenter().featuresLabel(), u"Features (1)"_s);
    // The Clear button exists once something is ticked, so its arrival marks the end of the
    // rebuild. The focused box is then looked up anew, since the earlier pointer may belong to a
    // deleted box.
    ASSERT_TRUE(test::waitUntil([&] { return !popover.findChildren<QPushButton*>().isEmpty(); })) << "Clear came";
    auto* ticked = qobject_cast<QCheckBox*>(QApplication::focusWidget());
    ASSERT_NE(ticked, nullptr);
    EXPECT_EQ(ticked->text(), u"Auth"_s);
    EXPECT_TRUE(ticked->isChecked());
    QTest::keyClick(ticked, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !popover.isVisible(); }));
    // Focus is waited for separately, because it may return to the button a moment after the
    // popover is hidden.
    EXPECT_TRUE(test::waitUntil([&] { return features.hasFocus(); }));
}

TEST_F(ChangesWidgetsTest, AnOpenFeaturesPopoverFollowsTheBoardAndGoesWithAnAccountThatWent)
{
    serve({PR{.number = 1}}, {{QUuid::createUuid(), u"Auth"_s}});
    refresh(true);
    ChangesFiltersBar bar(*model);
    bar.show();
    bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    ChangesFeaturePopover& popover = bar.featurePopover();
    // Reads the names from the check boxes themselves, so the test sees what the popover shows and
    // not what the model holds.
    const auto boxes = [&] {
        QStringList names;
        for (const QCheckBox* box : popover.findChildren<QCheckBox*>())
            names << box->text();
        return names;
    };
    bar.featuresButton().click();
    ASSERT_TRUE(test::waitUntil([&] { return popover.isVisible(); }));
    EXPECT_EQ(boxes(), QStringList{u"Auth"_s});

    // A reload with other tags shows them in the open popover.
    serve({PR{.number = 1}}, {{QUuid::createUuid(), u"Billing"_s}});
    // The reload has finished when this returns, and the popover must have followed by then: the
    // names are checked without waiting and without reopening it.
    refresh(true);
    EXPECT_EQ(boxes(), QStringList{u"Billing"_s});

    // Another login: the old account's boxes go at once, before the new board comes. The service
    // lists the new account's products from the moment it logs in, whoever asks first.
    server.route("GET", "/api/cli/apps", Reply::json(200, test::appListBody({u"bravo"_s})));
    home.writeLogin(u"tok-bravo"_s, server.baseUrl().toString());
    preference.recheckTokenSource();
    // The new account's tags are not served until after this wait, so the closing cannot depend on
    // them.
    EXPECT_TRUE(test::waitUntil([&] { return !popover.isVisible(); }));
    serve({PR{.number = 7}}, {{QUuid::createUuid(), u"Bravo search"_s}});
    // A board asked for while the new account's products are still on their way is dropped when
    // the product is chosen; the board view asks again then, this test once the product is there.
    ASSERT_TRUE(test::waitUntil([&] { return preference.selectedApp().has_value(); }));
    refresh(true);
    bar.featuresButton().click();
    ASSERT_TRUE(test::waitUntil([&] { return popover.isVisible(); }));
    EXPECT_EQ(boxes(), QStringList{u"Bravo search"_s});
}

TEST(YarrowPlaceholders, EveryWrappedSentenceShowsAllItsLines)
{
    ChangesEmptyView emptyBoard;
    EmptyKeyView missingKey({});
    for (QWidget* view : std::initializer_list<QWidget*>{&emptyBoard, &missingKey}) {
        view->resize(700, 500);
        view->show();
        // Activating the layout sets the label sizes at once. Without it the widths measured below
        // could be those from before the layout.
        view->layout()->activate();
        for (const QLabel* label : view->findChildren<QLabel*>()) {
            if (!label->wordWrap())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            // The height the text needs at the width the label really got. A height worked out for
            // some other width would not show whether lines are cut off.
            const int needed = label->heightForWidth(label->width());
            // Guards the next check: a sentence that fits on one line would pass it without
            // testing any wrapping.
            EXPECT_GT(needed, QFontMetrics(label->font()).height()) << "the sentence takes more than one line";
            EXPECT_GE(label->height(), needed);
        }
    }
}

TEST_F(ChangesWidgetsTest, AColumnShowsItsCountOnlyWhenItHasCards)
{
    serve({PR{.number = 1}});
    serveSettings({u"open"_s, u"stale"_s});
    refresh(true);
    ChangesKanbanGrid grid(*model, pins, nullptr);
    grid.show();
    // The settings name two columns, so the grid has two. The one pull request falls into the
    // first, and stale remains without cards.
    ASSERT_EQ(grid.columns().size(), 2);
    EXPECT_EQ(grid.columns()[0]->countText(), u"1"_s);
    EXPECT_EQ(grid.columns()[1]->countText(), u""_s);
    EXPECT_EQ(grid.columns()[1]->key(), ChangesColumnKey::stale);
}

// Where a scroll bar's thumb is now.
QRect thumbOf(const QScrollBar& bar)
{
    // QScrollBar fills such an option itself in a protected method, so the test repeats it from
    // the public getters. The style then works out the thumb from the same range, page step and
    // position as the bar.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.subControls = QStyle::SC_All;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
}

// The cards that exist lie one under the other, 12 px apart, in the order of the column.
void expectCardsInOrder(const ChangesKanbanColumn& column)
{
    // Covers the cards made at this moment. With none or one the loop has nothing to compare and
    // passes, so callers make sure separately that cards exist.
    const QList<ChangesPRCard*> cards = column.builtCards();
    for (qsizetype index = 1; index < cards.size(); ++index) {
        // The tests number their pull requests in column order, so a step of one means that no
        // card is skipped or repeated.
        EXPECT_EQ(cards[index]->pullRequest().prNumber, cards[index - 1]->pullRequest().prNumber + 1);
        // QRect::bottom() is the last row inside the card, hence the extra 1. A card at y 0 that
        // is 80 px high has bottom 79, so the next one starts at 79 + 1 + 12 = 92.
        EXPECT_EQ(cards[index]->y(), cards[index - 1]->geometry().bottom() + 1 + 12);
    }
}

TEST_F(ChangesWidgetsTest, OneDragOfTheThumbReachesTheLastOfThreeThousandCardsMadeOnlyNearTheScreen)
{
    // Titles of one to three lines, so cards differ in height from any guess.
    QList<PR> prs;
    // The phrase is repeated 0 to 3 times by i % 4, so neighbouring cards differ in height. The
    // card number is its place counted from 1, which the order checks rely on.
    for (int i = 0; i < 3000; ++i)
        prs.append(PR{.number = i + 1, .title = u"Change %1 "_s.arg(i + 1) + u"with a title that wraps "_s.repeated(i % 4)});
    serve(prs);
    serveSettings({u"open"_s});
    refresh(true);
    ChangesKanbanGrid grid(*model, pins, nullptr);
    grid.resize(400, 900);
    grid.show();
    ChangesKanbanColumn& column = *grid.columns().first();
    ChangesCardList& list = column.list();
    QScrollBar* bar = list.verticalScrollBar();
    // Layout and card building take turns of the event loop. In a window 900 px high the list
    // reaches its upper limit, which the shorter window below then undercuts.
    ASSERT_TRUE(test::waitUntil([&] { return list.height() == ChangesKanbanColumn::tallestList && bar->maximum() > 0; }));
    EXPECT_EQ(column.itemCount(), 3000);
    EXPECT_LT(column.builtCards().size(), 40) << "only what is near the screen";
    // At 60 px a card, 3000 cards make 180000 px. A range built from the few existing cards would
    // stay far below that, and one drag could not reach the end.
    EXPECT_GT(bar->maximum(), 3000 * 60) << "the range covers every card before they are made";
    expectCardsInOrder(column);

    // In a shorter window the list shrinks to the room there is: all of it, with its scroll bar's end,
    // stays in sight.
    grid.resize(400, 500);
    // The list's rectangle is moved into the coordinates of the grid's viewport, so containment
    // means that no edge of the list is scrolled away or covered.
    const auto inSight = [&] {
        return grid.viewport()->rect().contains(QRect(list.mapTo(grid.viewport(), QPoint()), list.size()));
    };
    ASSERT_TRUE(test::waitUntil([&] { return list.height() < ChangesKanbanColumn::tallestList && inSight(); }));

    // The thumb dragged past the bar's end in one move.
    const QPoint thumb = thumbOf(*bar).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(bar, QPoint(thumb.x(), bar->height() + 200));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(thumb.x(), bar->height() + 200));
    // Being at the maximum is not enough: card 3000 must have been made as well. The emptiness
    // check comes before last(), which must not be called on an empty list.
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<ChangesPRCard*> cards = column.builtCards();
        return bar->value() == bar->maximum() && !cards.isEmpty() && cards.last()->pullRequest().prNumber == 3000;
    }));
    const ChangesPRCard* last = column.builtCards().last();
    // Card geometry is relative to the list's viewport, so the two bottoms can be compared
    // directly. A gap or an overhang here would mean that the range does not match the real card
    // heights.
    EXPECT_EQ(last->geometry().bottom(), list.viewport()->rect().bottom()) << "the last card ends where the list does";
    EXPECT_LT(column.builtCards().size(), 40);
    expectCardsInOrder(column);

    // Halfway, the cards there are made and those at the end gone.
    bar->setValue(bar->maximum() / 2);
    // Waits until the cards of the old place have been replaced, otherwise the count and order
    // below might still describe the end of the list.
    ASSERT_TRUE(test::waitUntil([&] { return column.builtCards().last()->pullRequest().prNumber < 3000; }));
    EXPECT_LT(column.builtCards().size(), 40);
    expectCardsInOrder(column);
    // Both the scroll value and the first card are kept: the same value with another card on top
    // would still be a jump for the user.
    const int place = bar->value();
    const int firstShown = column.builtCards().first()->pullRequest().prNumber;
    grid.rebuild();
    // Gives the event loop time for work the rebuild may have put off, so that a late jump is
    // caught too.
    QTest::qWait(20);
    EXPECT_EQ(bar->value(), place) << "a redraw with the same pull requests keeps the scrolled place";
    EXPECT_EQ(column.builtCards().first()->pullRequest().prNumber, firstShown);
}

TEST_F(ChangesWidgetsTest, TabGoesFromCardToCardDownAColumnEachInViewAndTheListIsNoStop)
{
    QList<PR> prs;
    for (int i = 0; i < 60; ++i)
        prs.append(PR{.number = i + 1, .title = u"Change %1"_s.arg(i + 1)});
    serve(prs);
    serveSettings({u"open"_s});
    refresh(true);
    ChangesKanbanGrid grid(*model, pins, nullptr);
    grid.resize(400, 500);
    grid.show();
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    ChangesKanbanColumn& column = *grid.columns().first();
    ChangesCardList& list = column.list();
    // Without a scroll range the cards would all be in view already and Tab would have nothing to
    // scroll.
    ASSERT_TRUE(test::waitUntil([&] { return list.verticalScrollBar()->maximum() > 0 && !column.builtCards().isEmpty(); }));
    EXPECT_EQ(list.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(grid.focusPolicy(), Qt::NoFocus);

    column.builtCards().first()->titleButton().setFocus(Qt::TabFocusReason);
    int deepest = 0;
    // A card may hold more than one tab stop, so 80 presses are allowed for reaching card 30. The
    // limit also ends the loop if the keyboard goes round in circles, and the check after it then
    // fails.
    for (int press = 0; press < 80 && deepest < 30; ++press) {
        // The key goes to whatever has the focus now, as a real key press would, so the test
        // follows the actual tab order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        // Stopping on a scroll area would cost the user a key press that leads to no card.
        ASSERT_FALSE(qobject_cast<QAbstractScrollArea*>(focused)) << focused->metaObject()->className();
        for (ChangesPRCard* card : column.builtCards()) {
            // Passes over the cards that do not hold the keyboard: the focused widget is the card
            // itself or something inside it.
            if (card != focused && !card->isAncestorOf(focused))
                continue;
            // The whole card must lie in the viewport, not just the focused part of it, and this
            // is checked after every press.
            EXPECT_TRUE(list.viewport()->rect().contains(card->geometry()))
                << "card " << card->pullRequest().prNumber << " out of sight after " << press + 1 << " presses";
            deepest = std::max(deepest, int(card->pullRequest().prNumber));
        }
    }
    EXPECT_GE(deepest, 30) << "Tab reaches cards far below the first screen";
}

TEST_F(ChangesWidgetsTest, TabOntoACardOfAColumnScrolledOutOfSightBringsTheColumnIntoView)
{
    // Cards in the first and the last of four columns, on a board narrower than two of them.
    serve({PR{.number = 1, .status = u"open"_s}, PR{.number = 2, .status = u"merged"_s}});
    serveSettings({u"open"_s, u"in_review"_s, u"approved"_s, u"merged"_s});
    refresh(true);
    QWidget board;
    auto* layout = new QVBoxLayout(&board);
    auto* search = new QLineEdit(&board);
    layout->addWidget(search);
    // The clock interval is passed by hand because the parent comes after it in the parameter
    // list. With the board as parent, Qt deletes the grid together with it.
    auto* grid = new ChangesKanbanGrid(*model, pins, nullptr, ChangesGridPresenter::clockInterval, &board);
    layout->addWidget(grid);
    board.resize(500, 400);
    board.show();
    board.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&board));
    ASSERT_EQ(grid->columns().size(), 4);
    ChangesKanbanColumn& first = *grid->columns().first();
    ChangesKanbanColumn& last = *grid->columns().last();
    ASSERT_TRUE(test::waitUntil([&] { return !first.builtCards().isEmpty() && !last.builtCards().isEmpty(); }));
    // Looks at the horizontal direction alone. QRect::right() is the last column of pixels inside,
    // so it must be less than the width: 240 px starting at 0 end at 239 and just fit a viewport
    // of 240.
    const auto inSight = [&](const ChangesKanbanColumn& column) {
        const QRect shown(column.mapTo(grid->viewport(), QPoint(0, 0)), column.size());
        return shown.left() >= 0 && shown.right() < grid->viewport()->width();
    };

    // Forwards goes to the first column and backwards to the last, so scrolling into view is
    // tested towards both sides.
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
        // Scrolled to the far side from the card the keyboard goes to.
        grid->horizontalScrollBar()->setValue(forward ? grid->horizontalScrollBar()->maximum() : 0);
        ChangesKanbanColumn& target = forward ? first : last;
        // Proves the starting point: if the target were visible already, the check after the key
        // press would say nothing.
        ASSERT_FALSE(inSight(target));
        // Backwards from the search field the keyboard comes round to the last card.
        search->setFocus(Qt::TabFocusReason);
        QTest::keyClick(search, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget* focused = QApplication::focusWidget();
        // The key press must have put the keyboard inside the target column. The message names the
        // class that got it instead, or none, so a failure can be understood.
        ASSERT_TRUE(focused && target.isAncestorOf(focused)) << (focused ? focused->metaObject()->className() : "none");
        EXPECT_TRUE(inSight(target)) << "the column the keyboard went to is on screen";
    }
}

TEST_F(ChangesWidgetsTest, ATitleWrapsToThreeLinesCutAtTheEnd)
{
    PullRequestTitleButton title(u"one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                                 "fifteen sixteen seventeen eighteen nineteen twenty"_s);
    // The width is measured in the button's own font, so the wrapping does not depend on the fonts
    // of the machine. It holds the first four words, and twenty words need more than three such
    // lines.
    const int width = title.fontMetrics().horizontalAdvance(u"one two three four"_s);
    const QStringList lines = title.lines(width);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().endsWith(u"\u2026"_s)) << lines.last().toStdString();
    // The height follows the lines shown after the cut, not the length of the whole title. A
    // layout that asks for it therefore leaves room for three lines.
    EXPECT_EQ(title.heightForWidth(width), 3 * title.fontMetrics().lineSpacing());
    // A title that fits comes back as a single line, unchanged and without an ellipsis.
    EXPECT_EQ(PullRequestTitleButton(u"Short"_s).lines(400), QStringList{u"Short"_s});
}

TEST_F(ChangesWidgetsTest, ACardCarriesTheBellOfItsPullRequest)
{
    serve({PR{.number = 42, .title = u"Fix login redirect"_s}});
    refresh(true);
    // The card is made directly, without a grid or column around it. Product and pull request come
    // from the loaded board, which is why the reload has to come first.
    ChangesPRCard card(*model->loadedProduct(), model->envelope()->pullRequests.first(), {}, true, clock, pins, nullptr);
    // The label is put together from the number and the title, so the bell names the pull request
    // without asking the board.
    EXPECT_EQ(card.bell().presenter().entity().label, u"#42 Fix login redirect"_s);
    EXPECT_EQ(card.bell().presenter().product(), model->loadedProduct()) << "the product the board was loaded for";
    EXPECT_FALSE(card.bell().shownToUser()) << "a small bell waits for the pointer";
}

TEST_F(ChangesWidgetsTest, TheEditorDisablesSaveWithoutColumnsAndReturnClosesTheSheet)
{
    serveSettings({u"open"_s});
    refresh(true);
    ChangesViewSettingsSheet sheet(*model);
    sheet.show();
    ChangesViewSettingsPopover& editor = sheet.editor();
    // The boxes start from the stored settings, which name open and nothing else.
    EXPECT_TRUE(editor.columnBox(ChangesColumnKey::open).isChecked());
    EXPECT_FALSE(editor.columnBox(ChangesColumnKey::merged).isChecked());
    // Unticking the one chosen column leaves none, which turns Save off. Ticking merged next turns
    // it on again, so the button follows the boxes while the sheet is open.
    editor.columnBox(ChangesColumnKey::open).click();
    EXPECT_FALSE(editor.saveButton().isEnabled());
    editor.columnBox(ChangesColumnKey::merged).click();
    EXPECT_TRUE(editor.saveButton().isEnabled());
    // QSpinBox::text() includes prefix and suffix, so the whole wording is compared. The 12 is the
    // default that serveSettings sends.
    EXPECT_EQ(editor.newHoursBox().text(), u"New within 12 h"_s);
    // The spy has to exist before the key press, since it records signals from its creation on. A
    // count of exactly 1 also rules out a sheet that finishes twice for one Return.
    QSignalSpy finished(&sheet, &QDialog::finished);
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(finished.size(), 1);
}

} // namespace
} // namespace velk
