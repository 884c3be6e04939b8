// Where a dragged tab lands: the live reorder within a window, the move between windows through a
// shared registry, and the drop of tab data on a tab.
#include "../Windows/WindowFixture.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sidebar/TabDragPayload.h>
#include <Velk/Tabs/TabDragSource.h>
#include <Velk/Tabs/TabDropActions.h>
#include <Velk/Tabs/TabReorderDelegate.h>

#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <QMimeData>

#include <memory>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::WindowFixture;

namespace {

// Four tabs named by letter, so a case reads as the order it expects.
struct Lettered {
    // Inserts each tab at the current count, that is at the end, so the window starts out as ABCD.
    // The ids are kept here and stay usable after tabs move or change windows.
    explicit Lettered(WindowSessionModel& window)
    {
        for (QChar letter : u"ABCD"_s) {
            const QUuid id = QUuid::createUuid();
            byLetter.insert(letter, id);
            window.insertTab(id, window.tabs().size());
        }
    }
    // A letter outside A to D gives a null id.
    QUuid operator[](char letter) const { return byLetter.value(QChar::fromLatin1(letter)); }
    // Looks each id up backwards to its letter; a tab that is not one of the four reads as "?", so
    // a stray tab shows up in the comparison.
    QString order(const QList<TabEntry>& tabs) const
    {
        QString text;
        for (const TabEntry& tab : tabs)
            text += byLetter.key(tab.id, u'?');
        return text;
    }
    QHash<QChar, QUuid> byLetter;
};

QList<QUuid> ids(const WindowSessionModel& window)
{
    QList<QUuid> list;
    for (const TabEntry& tab : window.tabs())
        list.append(tab.id);
    return list;
}

std::unique_ptr<QMimeData> dragOf(const WindowSessionModel& source, const QUuid& id)
{
    // The raw pointer from itemProvider() is owned by the caller, which the unique_ptr takes care
    // of.
    return std::unique_ptr<QMimeData>(TabDragSource::itemProvider(source.id(), id));
}

} // namespace

TEST(TabDropActions, TheDraggedTabTakesTheDestinationsPlace)
{
    WindowFixture fixture;
    WindowSessionModel& window = fixture.makeWindow();
    const Lettered tabs(window);
    // The dragged tab is taken out and put in at the index the other one had. A over C: without A
    // the row is BCD, and index 2 gives BCAD. D over B: ABC with D at index 1 gives ADBC. Dragging
    // right therefore lands after the other tab, dragging left before it.
    const struct {
        char dragged;
        char over;
        const char* expected;
    } cases[] = {
        {'A', 'C', "BCAD"}, {'D', 'B', "ADBC"}, {'B', 'C', "ACBD"},
        {'C', 'B', "ACBD"}, {'A', 'D', "BCDA"}, {'D', 'A', "DABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((std::string{c.dragged, ' ', c.over}));
        // Returns a new order and leaves the window as it is, so each case starts from ABCD again.
        const auto reordered = TabDropActions::liveReorder(window.tabs(), tabs[c.dragged], tabs[c.over]);
        ASSERT_TRUE(reordered.has_value());
        EXPECT_EQ(tabs.order(*reordered), QString::fromLatin1(c.expected));
    }
    // A tab over itself, an unknown dragged tab and an unknown destination all give nullopt, which
    // tells the caller there is nothing to apply.
    EXPECT_FALSE(TabDropActions::liveReorder(window.tabs(), tabs['B'], tabs['B']).has_value());
    EXPECT_FALSE(TabDropActions::liveReorder(window.tabs(), QUuid::createUuid(), tabs['B']).has_value());
    EXPECT_FALSE(TabDropActions::liveReorder(window.tabs(), tabs['B'], QUuid::createUuid()).has_value());
}

TEST(TabDropActions, ALocalDragPassingOverTabsEndsWhereItWasDroppedAndForgetsTheDrag)
{
    WindowFixture fixture;
    WindowSessionModel& window = fixture.makeWindow();
    const Lettered tabs(window);
    // The delegates share this one variable by reference. While it holds A, entering a tab
    // reorders the window; the drop empties it, and from then on the same delegates leave the
    // order alone.
    std::optional<QUuid> dragged = tabs['A'];
    TabReorderDelegate overC(tabs['C'], window, dragged);
    TabReorderDelegate overD(tabs['D'], window, dragged);
    overC.dropEntered();
    EXPECT_EQ(tabs.order(window.tabs()), u"BCAD"_s);
    // Starts from BCAD, the order the previous step left, so D's index 3 puts A at the end.
    overD.dropEntered();
    EXPECT_EQ(tabs.order(window.tabs()), u"BCDA"_s);
    // Over its own new place nothing moves.
    TabReorderDelegate overA(tabs['A'], window, dragged);
    overA.dropEntered();
    EXPECT_EQ(tabs.order(window.tabs()), u"BCDA"_s);

    const auto data = dragOf(window, tabs['A']);
    // The order was already settled while dragging. The drop is accepted and clears the shared
    // drag, but must not move the tab a second time.
    EXPECT_TRUE(overD.performDrop(*data));
    EXPECT_EQ(dragged, std::nullopt);
    // Moves from a drop run later through the event loop; letting it turn once would bring such a
    // move to light before the order is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs.order(window.tabs()), u"BCDA"_s);

    // Without a drag of its own the strip does not reorder for a passing tab.
    overC.dropEntered();
    EXPECT_EQ(tabs.order(window.tabs()), u"BCDA"_s);
}

TEST(TabDropActions, ATabDroppedOnAnotherWindowsTabMovesBeforeItAndIsSelectedThere)
{
    WindowFixture fixture;
    WindowSessionModel& first = fixture.makeWindow();
    WindowSessionModel& second = fixture.makeWindow();
    const Lettered left(first);
    const Lettered right(second);
    first.select(TabEntry::terminal(left['B']));
    second.select(TabEntry::terminal(right['A']));

    // The drag began in the other window, so this strip has none of its own and the drop must rely
    // on the dragged data.
    std::optional<QUuid> noDrag;
    TabReorderDelegate overThird(right['C'], second, noDrag);
    const auto data = dragOf(first, left['B']);
    EXPECT_TRUE(overThird.performDrop(*data));
    // The move waits until the drop event is over.
    EXPECT_EQ(second.tabs().size(), 4);
    // The tab count grows from 4 to 5 when the postponed move has run. Checking the order sooner
    // would see the old state.
    ASSERT_TRUE(test::waitUntil([&] { return second.tabs().size() == 5; }));
    // The drop was on C, at index 2, so the newcomer takes that index and pushes C and D back by
    // one.
    EXPECT_EQ(ids(second), (QList<QUuid>{right['A'], right['B'], left['B'], right['C'], right['D']}));
    EXPECT_TRUE(second.isSelected(left['B']));
    EXPECT_EQ(ids(first), (QList<QUuid>{left['A'], left['C'], left['D']}));
    // The source showed the tab, so it shows its last remaining one.
    EXPECT_TRUE(first.isSelected(left['D']));
}

TEST(TabDropActions, MovingBetweenWindowsCoversTheSourcesSelectionItsAbsenceAndDuplicates)
{
    WindowFixture fixture;
    WindowSessionModel& source = fixture.makeWindow();
    WindowSessionModel& target = fixture.makeWindow();
    const QUuid only = QUuid::createUuid();
    const QUuid resident = QUuid::createUuid();
    target.insertTab(resident, 0);

    // The last tab of a window that showed it: the window stays, showing triage.
    source.insertTab(only, 0);
    source.select(TabEntry::terminal(only));
    // No index is given, so the tab goes to the end, after the resident one.
    TabDropActions::moveTab({source.id(), only}, target, std::nullopt);
    EXPECT_TRUE(source.tabs().isEmpty());
    EXPECT_EQ(source.viewMode(), ViewMode::triage());
    EXPECT_EQ(ids(target), (QList<QUuid>{resident, only}));
    EXPECT_TRUE(target.isSelected(only));

    // A tab the source does not show leaves its selection alone.
    const QUuid shown = QUuid::createUuid();
    // Two fresh tabs are needed because the step before emptied the source window.
    const QUuid moved = QUuid::createUuid();
    source.insertTab(shown, 0);
    source.insertTab(moved, 1);
    source.select(TabEntry::terminal(shown));
    TabDropActions::moveTab({source.id(), moved}, target, 0);
    EXPECT_TRUE(source.isSelected(shown));
    EXPECT_EQ(ids(target).first(), moved);

    // Already in the target: one entry stays there and is selected; the source still loses it.
    source.insertTab(resident, 1);
    // The index 0 asks for a place in front, but the id is already present; adding it again would
    // give two entries for one tab.
    TabDropActions::moveTab({source.id(), resident}, target, 0);
    EXPECT_EQ(ids(target).count(resident), 1);
    EXPECT_TRUE(target.isSelected(resident));
    EXPECT_FALSE(source.holds(resident));

    // A source window closed meanwhile: the tab still arrives.
    const QUuid orphan = QUuid::createUuid();
    // A newly made window id matches no window in the fixture, which stands for a source that is
    // gone. There is nothing to remove there, and the insertion at index 1 goes ahead.
    TabDropActions::moveTab({WindowID::make(), orphan}, target, 1);
    EXPECT_EQ(ids(target).at(1), orphan);
    EXPECT_TRUE(target.isSelected(orphan));

    // From the target itself: nothing, the live reorder has done it.
    const QList<QUuid> before = ids(target);
    // The orphan sits at index 1 and 0 is asked for, so a move that ignored the matching window
    // ids would change the order.
    TabDropActions::moveTab({target.id(), orphan}, target, 0);
    EXPECT_EQ(ids(target), before);
}

TEST(TabDropActions, ABrowserTabStaysABrowserTabInItsNewWindow)
{
    WindowFixture fixture;
    WindowSessionModel& source = fixture.makeWindow();
    WindowSessionModel& target = fixture.makeWindow();
    const QUuid browser = source.newBrowserTab().id();
    // The move is given just a window id and a tab id, with no word on the kind of tab, so the
    // result must not come out as a terminal entry.
    TabDropActions::moveTab({source.id(), browser}, target, std::nullopt);
    ASSERT_EQ(target.tabs().size(), 1);
    EXPECT_EQ(target.tabs().first(), TabEntry::browser(browser));
    EXPECT_EQ(target.viewMode(), ViewMode::browser(browser));
}

TEST(TabDropActions, DropsWithoutTabDataAreRefusedAndUndecodableOnesChangeNothing)
{
    WindowFixture fixture;
    WindowSessionModel& window = fixture.makeWindow();
    const Lettered tabs(window);
    std::optional<QUuid> noDrag;
    TabReorderDelegate overB(tabs['B'], window, noDrag);

    // Plain text lacks the tab format, so performDrop() answers false and the drop is refused.
    QMimeData text;
    text.setText(u"hello"_s);
    EXPECT_FALSE(overB.performDrop(text));

    QMimeData garbage;
    // The format is right but the session id is a number and the window is missing. Acceptance
    // goes by the format alone, so this drop returns true and then moves nothing.
    garbage.setData(TabDragPayload::mimeType, "{\"sessionID\":7}");
    EXPECT_TRUE(overB.performDrop(garbage));
    // Gives a postponed move the chance to run, so that the unchanged order means none was queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs.order(window.tabs()), u"ABCD"_s);
}

TEST(TabDropActions, TheDraggedDataReadsBackAsTheWindowAndTab)
{
    const WindowID window = WindowID::make();
    const QUuid tab = QUuid::createUuid();
    // Works on bare ids: neither a window nor a tab with them has to exist for the data to be made
    // and read back.
    const std::unique_ptr<QMimeData> data(TabDragSource::itemProvider(window, tab));
    // Exactly one format is offered, so the data carries no plain text that a text field could
    // take.
    EXPECT_EQ(data->formats(), QStringList{QString(TabDragPayload::mimeType)});
    const auto payload = TabDragPayload::decode(data->data(TabDragPayload::mimeType));
    // Ends the test if decoding failed, since the lines below dereference the result.
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->sourceWindowID, window);
    EXPECT_EQ(payload->sessionID, tab);
}
