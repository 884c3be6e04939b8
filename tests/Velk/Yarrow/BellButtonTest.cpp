/*
 * Checks when a pin bell is drawn and what pressing it does, for bells in a hover-tracking row, in
 * a plain widget and in nested rows. The fixture loads a store with one pinned entity from a fake
 * server; the tests build bells on that store and then send hover events, clicks or keys. The
 * bells of a test share the store, so a press on one shows in another of the same entity. Fades
 * take time, so their results are polled for, while a check without a wait needs the state to be
 * right at once.
 */
#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Pins/BellButton.h>
#include <Velk/Yarrow/Pins/HoverHighlightFrame.h>
#include <Velk/Yarrow/Pins/PinsStore.h>

#include <support/FakeYarrowServer.h>
#include <support/WaitUntil.h>

#include <QAccessible>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::test::FakeYarrowServer;
using Reply = FakeYarrowServer::Reply;
using Size = BellPresenter::Size;

// The one pin the store starts with. The entity id PINNED therefore begins subscribed, and FREE,
// which is not in the list, begins unsubscribed.
constexpr char pinnedList[] =
    R"({"pins":[{"id":"6f1b2c3d-0000-4000-8000-000000000002","user_id":"11111111-2222-4333-8444-555555555555",)"
    R"("entity_type":"change","entity_id":"PINNED","entity_label":"PR","position":0}]})";

class BellButtonTest : public ::testing::Test {
protected:
    // The login, the selected app and the pins route must be in place before load() runs. The
    // product is read last, because target() has to hold a value before it is dereferenced.
    void SetUp() override
    {
        home.writeLogin(u"tok-bell"_s, server.baseUrl().toString());
        preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});
        preference.setSelectedAppId(test::appId(0));
        server.route("GET", "/api/cli/pins", Reply::json(200, pinnedList));
        QCoro::waitFor(store.load(true));
        ASSERT_TRUE(store.isPinned(u"change"_s, u"PINNED"_s));
        velk = preference.context().target()->product();
    }

    // Gives the row a new layout, so call it once for each row. The layout puts the bell into the
    // row's ownership, and the returned pointer lives no longer than the row.
    BellButton* bellIn(QWidget& row, const QString& entityId, Size size)
    {
        auto* layout = new QHBoxLayout(&row);
        auto* bell = new BellButton(store, velk, {u"change"_s, entityId, u"PR"_s, std::nullopt}, size);
        layout->addWidget(bell);
        row.resize(200, 40);
        row.show();
        return bell;
    }

    // sendEvent() delivers before it returns, so the row has handled the event by the caller's
    // next line, and no real pointer is moved.
    static void hover(QWidget& row, bool inside)
    {
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(&row, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&row, &leave);
        }
    }

    // Accepts only a finished state. Halfway through a fade an opacity such as 0.5 is neither 1.0
    // nor 0.0, so this is false for both values of shown, and waiting on it waits for the fade's
    // end.
    static bool settled(const BellButton& bell, bool shown)
    {
        // Screen readers find the bell only while it is drawn.
        return bell.shownToUser() == shown && bell.opacity() == (shown ? 1.0 : 0.0)
               && bell.testAttribute(Qt::WA_TransparentForMouseEvents) == !shown && !bell.isHidden() == shown;
    }

    // The product every bell's row was loaded for.
    YarrowProduct velk;
    // The store is built from the preference and the preference from the keychain, so this order
    // has to stay; destruction runs in reverse.
    test::YarrowTestHome home;
    FakeYarrowServer server;
    Keychain keychain;
    YarrowPreference preference{keychain, YarrowDeployment{}};
    PinsStore store{preference};
};

TEST_F(BellButtonTest, ASmallBellShowsOnlyWhileItsRowIsHoveredOrItsEntityPinned)
{
    HoverHighlightFrame row;
    BellButton* bell = bellIn(row, u"FREE"_s, Size::small);
    EXPECT_TRUE(settled(*bell, false)) << "invisible, and clicks reach the row";
    EXPECT_EQ(bell->toolTip(), u"Subscribe"_s);

    hover(row, true);
    EXPECT_TRUE(test::waitUntil([&] { return settled(*bell, true); })) << "fades in";
    hover(row, false);
    EXPECT_TRUE(test::waitUntil([&] { return settled(*bell, false); })) << "fades out";

    HoverHighlightFrame pinnedRow;
    BellButton* pinned = bellIn(pinnedRow, u"PINNED"_s, Size::small);
    EXPECT_TRUE(settled(*pinned, true));
    EXPECT_EQ(pinned->toolTip(), u"Unsubscribe"_s);
    EXPECT_EQ(pinned->presenter().symbolName(), u"bell.fill"_s);
}

TEST_F(BellButtonTest, ASmallBellOutsideAnyRowShowsOnlyWhilePinnedAndAMediumOneAlways)
{
    QWidget plain;
    EXPECT_TRUE(settled(*bellIn(plain, u"FREE"_s, Size::small), false));
    QWidget plainPinned;
    EXPECT_TRUE(settled(*bellIn(plainPinned, u"PINNED"_s, Size::small), true));
    QWidget medium;
    // The entity is not pinned and nothing is hovered, so only the size can account for this bell
    // being shown.
    BellButton* bell = bellIn(medium, u"FREE"_s, Size::medium);
    EXPECT_TRUE(settled(*bell, true));
    EXPECT_EQ(bell->size(), QSize(26, 26));
}

TEST_F(BellButtonTest, NestedRowsAnswerToTheNearestOne)
{
    HoverHighlightFrame outer;
    auto* layout = new QHBoxLayout(&outer);
    auto* inner = new HoverHighlightFrame;
    layout->addWidget(inner);
    BellButton* bell = bellIn(*inner, u"FREE"_s, Size::small);
    outer.show();
    hover(outer, true);
    EXPECT_TRUE(settled(*bell, false));
    hover(*inner, true);
    EXPECT_TRUE(test::waitUntil([&] { return settled(*bell, true); }));
}

TEST_F(BellButtonTest, AClickSubscribesAndEveryBellOfTheEntityFollows)
{
    // The POST is left unanswered, so the pin seen below cannot come from the server's reply: the
    // store has to change its own state on the click.
    server.route("POST", "/api/cli/pins", [](const FakeYarrowServer::Request&) { return Reply::stall(); });
    QWidget first;
    BellButton* bell = bellIn(first, u"FREE"_s, Size::medium);
    HoverHighlightFrame second;
    BellButton* other = bellIn(second, u"FREE"_s, Size::small);
    QTest::mouseClick(bell, Qt::LeftButton);
    EXPECT_TRUE(store.isPinned(u"change"_s, u"FREE"_s));
    EXPECT_EQ(bell->toolTip(), u"Unsubscribe"_s);
    EXPECT_TRUE(test::waitUntil([&] { return settled(*other, true); }));
}

TEST_F(BellButtonTest, TheAlwaysShownBellIsATabStopThatSpaceAndReturnPressAndSaysItsState)
{
    server.route("POST", "/api/cli/pins", [](const FakeYarrowServer::Request&) { return Reply::stall(); });
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* before = new QPushButton(u"Before"_s);
    layout->addWidget(before);
    auto* bell = new BellButton(store, velk, {u"feature"_s, u"FREE"_s, u"Checkout"_s, std::nullopt}, Size::medium);
    layout->addWidget(bell);
    auto* hoverOnly = new BellButton(store, velk, {u"change"_s, u"PINNED"_s, u"PR"_s, std::nullopt}, Size::small);
    layout->addWidget(hoverOnly);
    window.show();
    window.activateWindow();
    // QApplication reports a focus widget only for an active window, so the focus checks below
    // depend on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(hoverOnly->focusPolicy(), Qt::NoFocus) << "the hover-only bell stays out of the keyboard's way";

    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), bell);
    // The same interface is read before and after the press, so its texts have to follow the pin
    // state.
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(bell);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->role(), QAccessible::Button);
    EXPECT_EQ(reading->text(QAccessible::Name), u"Subscribe to Checkout"_s);
    EXPECT_EQ(reading->text(QAccessible::Description), u"Not subscribed"_s);

    QTest::keyClick(bell, Qt::Key_Space);
    EXPECT_TRUE(store.isPinned(u"feature"_s, u"FREE"_s));
    EXPECT_EQ(reading->text(QAccessible::Name), u"Unsubscribe from Checkout"_s);
    EXPECT_EQ(reading->text(QAccessible::Description), u"Subscribed"_s);
    // The POST of the first press is still unanswered; Return must take the pin back all the same.
    QTest::keyClick(bell, Qt::Key_Return);
    EXPECT_FALSE(store.isPinned(u"feature"_s, u"FREE"_s));
    EXPECT_EQ(QApplication::focusWidget(), bell) << "the keyboard stays on the bell";
}

} // namespace
} // namespace velk
