/*
 * Checks what assistive tools are told about a selectable tab and what they can do to it. A small
 * widget that implements SelectableTab installs the accessibility factory when it is made. Each
 * test then asks Qt for the widget's interface, and reads from it or acts through it, with the
 * widget's own fields showing the outcome.
 */
#include <Velk/Shell/SelectableTab.h>
#include <Velk/Shell/TabAccessible.h>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QContextMenuEvent>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// A capsule as the tab strip and the sidebar make them: selection kept outside, a menu of its own,
// and a class of Velk's own, the only ones the accessibility factory looks at.
class Capsule : public QWidget, public SelectableTab {
    Q_OBJECT

public:
    // Has to come before the first query for this widget, because Qt keeps the interface it has
    // made for an object.
    Capsule() { TabAccessible::install(); }

    bool isSelected() const override { return selected; }
    void select() override { selected = true; }

    bool selected = false;
    QList<QContextMenuEvent::Reason> menuRequests;

protected:
    // Records the reason and opens nothing, so the test does not wait on a menu.
    void contextMenuEvent(QContextMenuEvent* event) override { menuRequests.append(event->reason()); }
};

TEST(TabAccessible, ACapsuleIsAPageTabWithItsTitleStateAndSelection)
{
    Capsule capsule;
    TabAccessible::describe(capsule, u"build"_s, u"Waiting for input"_s);
    QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(&capsule);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(tab->text(QAccessible::Name), u"build"_s);
    EXPECT_EQ(tab->text(QAccessible::Description), u"Waiting for input"_s);
    EXPECT_TRUE(tab->state().selectable);
    EXPECT_FALSE(tab->state().selected);
    // Changed behind the interface's back, with no new query and no notice sent.
    capsule.selected = true;
    EXPECT_TRUE(tab->state().selected) << "read when asked, not kept";
}

TEST(TabAccessible, PressSelectsAndShowMenuOpensTheMenuAsTheKeyboardDoes)
{
    Capsule capsule;
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(&capsule)->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Goes before the press, while nothing is selected yet, or the check that the menu leaves the
    // selection alone would prove nothing.
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(capsule.menuRequests, QList{QContextMenuEvent::Keyboard});
    EXPECT_FALSE(capsule.selected) << "the menu selects nothing";
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(capsule.selected);
}

} // namespace
} // namespace velk

#include "TabAccessibleTest.moc"
