#include <Velk/Shell/ScreenFocusOrder.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

QPushButton* button(const QString& name, int height = 24)
{
    auto* made = new QPushButton(name);
    made->setObjectName(name);
    made->setFixedHeight(height);
    return made;
}

QStringList names(const QList<QWidget*>& widgets)
{
    QStringList found;
    for (const QWidget* widget : widgets)
        found.append(widget->objectName());
    return found;
}

// A window laid out as Velk's is, a sidebar left of a column with a top bar over the content, but
// made in the opposite order, and a row of controls of different heights centred on one line.
TEST(ScreenFocusOrder, TabFollowsTheScreenNotTheOrderOfMaking)
{
    QWidget window;
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(button(u"content"_s));
    auto* topBar = new QWidget;
    auto* bar = new QHBoxLayout(topBar);
    QPushButton* tall = button(u"bar 2"_s, 40);
    QPushButton* low = button(u"bar 1"_s, 20);
    bar->addWidget(low, 0, Qt::AlignVCenter);
    bar->addWidget(tall, 0, Qt::AlignVCenter);
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->addWidget(topBar);
    columnLayout->addWidget(content, 1);
    auto* sidebar = new QWidget;
    auto* rows = new QVBoxLayout(sidebar);
    QPushButton* second = button(u"row 2"_s);
    QPushButton* first = button(u"row 1"_s);
    rows->addWidget(first);
    rows->addWidget(second);
    rows->addStretch(1);
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(sidebar);
    layout->addWidget(column, 1);
    auto* hidden = new QLineEdit(content);
    hidden->hide();
    window.resize(600, 300);
    window.show();

    const QStringList order{u"row 1"_s, u"row 2"_s, u"bar 1"_s, u"bar 2"_s, u"content"_s};
    EXPECT_EQ(names(screenFocusOrder::chain(window)), order);
    EXPECT_EQ(screenFocusOrder::step(window, second, true), low);
    EXPECT_EQ(screenFocusOrder::step(window, low, false), second);
    // Round the ends, and in from nowhere.
    EXPECT_EQ(screenFocusOrder::step(window, first, false)->objectName(), u"content"_s);
    EXPECT_EQ(screenFocusOrder::step(window, nullptr, true), first);
    // From a screen that holds the keyboard without being a stop: into it, or to the stop before it.
    EXPECT_EQ(screenFocusOrder::step(window, column, true), low);
    EXPECT_EQ(screenFocusOrder::step(window, column, false), second);
}

// A bar like the top bar: pills centred on the line in a container of their own, then a strip of
// taller tabs, then a second line under it. Each stands at a height of its own, and the arrow keys
// go through them as they read, whatever container holds them.
TEST(ScreenFocusOrder, WidgetsOfManyContainersReadInRowsAcrossTheFrame)
{
    QWidget frame;
    auto* pills = new QWidget;
    auto* pillRow = new QHBoxLayout(pills);
    pillRow->addWidget(button(u"Updates"_s, 20), 0, Qt::AlignVCenter);
    pillRow->addWidget(button(u"Plan"_s, 20), 0, Qt::AlignVCenter);
    auto* strip = new QWidget;
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->addWidget(button(u"Terminal 1"_s, 34));
    stripRow->addWidget(button(u"Terminal 2"_s, 34));
    auto* bar = new QHBoxLayout;
    bar->addWidget(pills, 0, Qt::AlignVCenter);
    bar->addWidget(strip, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout(&frame);
    column->addLayout(bar);
    column->addWidget(button(u"below"_s));
    frame.resize(600, 200);
    frame.show();

    QList<QWidget*> all = frame.findChildren<QWidget*>();
    all.removeIf([](const QWidget* widget) { return !qobject_cast<const QPushButton*>(widget); });
    // Made in another order than they stand.
    std::ranges::reverse(all);
    ASSERT_LT(frame.findChild<QWidget*>(u"Terminal 1"_s)->mapTo(&frame, QPoint()).y(),
              frame.findChild<QWidget*>(u"Updates"_s)->mapTo(&frame, QPoint()).y())
        << "the taller tabs start higher up than the pills";
    EXPECT_EQ(names(screenFocusOrder::inReadingOrder(all, frame)),
              (QStringList{u"Updates"_s, u"Plan"_s, u"Terminal 1"_s, u"Terminal 2"_s, u"below"_s}));
}

} // namespace
} // namespace velk
