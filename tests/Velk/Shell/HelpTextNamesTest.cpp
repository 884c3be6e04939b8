/*
 * Checks that, while a HelpTextNames exists, a button with neither text nor an accessible name
 * takes its tooltip as its name and follows later changes to it. A visible title or a name set by
 * code takes precedence, even when that name comes after the tooltip.
 */
#include <Velk/Shell/HelpTextNames.h>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

TEST(HelpTextNames, AButtonWithoutTextIsNamedByItsHelpTextAndFollowsIt)
{
    HelpTextNames names;
    QToolButton icon;
    icon.setToolTip(u"Refresh"_s);
    EXPECT_EQ(icon.accessibleName(), u"Refresh"_s);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&icon)->text(QAccessible::Name), u"Refresh"_s);
    icon.setToolTip(u"Refresh (Ctrl+R)"_s);
    EXPECT_EQ(icon.accessibleName(), u"Refresh (Ctrl+R)"_s) << "a changed help text renames it";
}

TEST(HelpTextNames, ANameOrTextOfTheButtonsOwnStays)
{
    HelpTextNames names;
    QToolButton named;
    named.setAccessibleName(u"3 unread notifications"_s);
    named.setToolTip(u"Notifications"_s);
    EXPECT_EQ(named.accessibleName(), u"3 unread notifications"_s);

    QPushButton titled(u"Continue"_s);
    titled.setToolTip(u"Go to the next step"_s);
    // The property stays empty on purpose: Qt's accessible interface then falls back to the
    // button's text, as the next check shows.
    EXPECT_TRUE(titled.accessibleName().isEmpty()) << "its title names it";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&titled)->text(QAccessible::Name), u"Continue"_s);

    QToolButton later;
    later.setToolTip(u"Close"_s);
    // By now the name is Close, taken from the tooltip. Setting another one ends the following, so
    // the next tooltip must not overwrite it.
    later.setAccessibleName(u"Close tab"_s);
    later.setToolTip(u"Close (Ctrl+W)"_s);
    EXPECT_EQ(later.accessibleName(), u"Close tab"_s) << "a name set after the help text";
}

} // namespace
} // namespace velk
