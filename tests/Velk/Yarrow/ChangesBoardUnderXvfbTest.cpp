// The Changes board in a real window on a real display, against a fake Yarrow service reached through
// a command-line login in a temporary home. Screenshots land next to the test binary.
#include "../Windows/WindowFixture.h"
#include "ShownText.h"

#include <Velk/App/AppCommands.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/Documents/ProgressSpinner.h>
#include <Velk/Settings/SettingsTabs.h>
#include <Velk/Settings/SettingsWindow.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <Velk/Sidebar/EasedValue.h>
#include <Velk/TopBar/TopBarView.h>
#include <Velk/WindowView/ContentView.h>
#include <Velk/Yarrow/Changes/ChangesEmptyView.h>
#include <Velk/Yarrow/Changes/ChangesFeaturePopover.h>
#include <Velk/Yarrow/Changes/ChangesFiltersBar.h>
#include <Velk/Yarrow/Changes/FilterCapsuleButton.h>
#include <Velk/Yarrow/Changes/ChangesKanbanColumn.h>
#include <Velk/Yarrow/Changes/ChangesKanbanGrid.h>
#include <Velk/Yarrow/Changes/ChangesPillButton.h>
#include <Velk/Yarrow/Changes/ChangesView.h>
#include <Velk/Yarrow/Changes/ChangesViewSettingsPopover.h>
#include <Velk/Yarrow/Changes/ChangesViewSettingsSheet.h>
#include <Velk/Yarrow/Plan/ProductSwitcherButton.h>
#include <Velk/Yarrow/Connection/EmptyKeyView.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Pins/PinsStore.h>
#include <VelkYarrow/YarrowCLIAuth.h>

#include <support/FakeYarrowChanges.h>
#include <support/FakeYarrowServer.h>
#include <support/WaitUntil.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::test::FakePullRequest;
using Reply = yarrow::test::FakeYarrowServer::Reply;

// The name goes between the fixed prefix and the extension: loading gives
// changes-board-loading.png. A second run overwrites the earlier picture.
QString screenshotPath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + u"/changes-board-"_s + name + u".png"_s;
}

// Twelve pull requests for each of five columns, by five authors over three repositories.
QList<FakePullRequest> sixtyPullRequests()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QStringList titles{u"Fix login redirect loop after the session expires"_s, u"Add retry to uploads"_s,
                             u"Bump the build image"_s, u"Cache the feature flags for an hour and refresh them in the background when they go stale"_s,
                             u"Docs: the new CLI"_s, u"Speed up the search index"_s};
    const QStringList authors{u"alice"_s, u"bob"_s, u"carol"_s, u"dave"_s, u"erin"_s};
    const QStringList repositories{u"web"_s, u"api-server"_s, u"cli"_s};
    QList<FakePullRequest> prs;
    // The index and the current time decide all fields, so a pull request can be worked out by
    // hand: i = 7 is number 107 in api-server by carol, a draft, titled "Add retry to uploads".
    for (int i = 0; i < 60; ++i) {
        FakePullRequest pr;
        pr.number = 100 + i;
        pr.repository = repositories[i % 3];
        pr.title = titles[i % titles.size()];
        pr.author = authors[i % authors.size()];
        // Each one lies 1700 seconds further back than the one before, so no two share a time: the
        // first is about 28 minutes old and the last 60 × 1700 = 102,000 seconds, a little over 28
        // hours.
        pr.lastEventAt = now.addSecs(-(i + 1) * 1700);
        pr.openedAt = now.addDays(-3);
        pr.draft = i % 7 == 0;
        pr.htmlURL = u"https://git.example/pr/%1"_s.arg(pr.number);
        // Sixty divides evenly by five, so each case is met twelve times. The authors also repeat
        // after five, so one author's pull requests all fall into one case: alice has only the
        // first kind and erin only merged ones.
        switch (i % 5) {
        case 0:
            // Replaces the three days set above. The largest index here is 55, so the oldest of
            // these was opened 56 × 300 = 16,800 seconds ago, under five hours.
            pr.openedAt = now.addSecs(-(i + 1) * 300);
            break;
        // Keeps the default status and the opening three days ago, which sets it apart from the
        // first case.
        case 1:
            break;
        case 2:
            pr.latestReviewState = u"commented"_s;
            break;
        case 3:
            pr.status = u"approved"_s;
            break;
        case 4:
            pr.status = u"merged"_s;
            break;
        }
        prs.append(pr);
    }
    return prs;
}

// WCAG's contrast ratio of two opaque colours.
double contrast(const QColor& one, const QColor& other)
{
    // Each channel is turned from its sRGB value into linear light and then weighted. The three
    // weights add up to 1, so white has luminance 1 and black 0.
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](qreal value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    // Sorting the two makes the order of the arguments irrelevant and keeps the ratio at 1 or
    // above: white against black gives 1.05 / 0.05 = 21, and equal colours give 1.
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

// How far the strongest pixel of a label's text on screen stands from the background at its corner.
double textContrast(const QImage& shot, const QWidget& window, const QLabel& label)
{
    // The label's place in window coordinates indexes the picture directly, so the shot has to be
    // of this same window, with one pixel to each unit.
    const QRect area(label.mapTo(&window, QPoint()), label.size());
    // The corner pixel stands for the background, which holds as long as no glyph reaches the
    // label's top left corner.
    const QColor background = shot.pixelColor(area.topLeft());
    double strongest = 1;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive bounds.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, contrast(shot.pixelColor(x, y), background));
    return strongest;
}

// Puts real windows in front of the fake server. The constructor publishes this fixture's
// preference and pin store as the shared ones, and the destructor takes the windows down before
// withdrawing them. Tests write the login and replace routes before they open a window, so that
// its first requests already meet the intended answers.
class ChangesBoardUnderXvfb : public ::testing::Test, public test::WindowFixture {
protected:
    ChangesBoardUnderXvfb()
    {
        // QSettings derives its file from these two names, and setPath() moves the user scope into
        // the temporary home. Settings objects that already exist are not moved, so this comes
        // before anything else.
        QCoreApplication::setOrganizationName(u"Velk"_s);
        QCoreApplication::setApplicationName(u"Velk"_s);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath(u".config"_s));
        QApplication::setPalette(stockWidgetPalette(Appearance::dark));
        // The members are already built when the constructor's body runs, so their addresses can
        // be handed out here.
        YarrowPreference::setShared(&yarrow);
        PinsStore::setShared(&pins);
        // Default answers: one product, no pins, sixty pull requests and five columns. A test that
        // needs something else sets the same route again, and the later setting is the one served.
        server.route("GET", "/api/cli/apps", Reply::json(200, R"({"apps":[{"id":"0f8fad5b-d9cb-469f-a165-708677289501","slug":"velk","name":"Velk"}]})"));
        server.route("GET", "/api/cli/pins", Reply::json(200, R"({"pins":[]})"));
        server.route("GET", "/api/cli/changes", Reply::json(200, yarrow::test::changesListBody(sixtyPullRequests())));
        server.route("GET", "/api/cli/changes/view-settings",
                     Reply::json(200, yarrow::test::viewSettingsBody(
                                          {u"new"_s, u"open"_s, u"in_review"_s, u"approved"_s, u"merged"_s}, 12, 5)));
    }
    ~ChangesBoardUnderXvfb() override
    {
        // The windows go first, while the shared preference and pin store are still set. A window
        // destroyed earlier has left a null QPointer, and deleting null does nothing.
        for (const QPointer<VelkWindow>& window : m_windows)
            delete window.data();
        settings.reset();
        // Withdrawn before the members are destroyed, so the shared pointers are not left pointing
        // at dead objects.
        PinsStore::setShared(nullptr);
        YarrowPreference::setShared(nullptr);
    }

    // QFile creates no directories, so the folder is made first, and the file is flushed and
    // closed when it goes out of scope. A failed assertion leaves this helper only; the calling
    // test runs on.
    void logIn()
    {
        QDir(home.path()).mkpath(u".yarrow"_s);
        QFile file(yarrow::YarrowCLIAuth::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject{{u"token"_s, u"tok-board"_s}, {u"api_base"_s, server.baseUrl().toString()}}).toJson());
    }

    // The window stays with the fixture, which deletes it in the destructor. The check is an
    // EXPECT because a failing ASSERT returns without a value, which a function returning a
    // reference does not allow.
    VelkWindow& openWindow()
    {
        auto* window = new VelkWindow(WindowID::make(), store, commands, {});
        window->resize(1400, 860);
        window->show();
        m_windows.append(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return *window;
    }

    // Null while the window is in another mode such as triage, so switch to the changes mode
    // before dereferencing it.
    static ChangesView* board(VelkWindow& window) { return window.contentView().changesView(); }

    // A board without a grid counts as 0, so a wait can poll this before the first load has come.
    static qsizetype cardCount(ChangesView& view)
    {
        qsizetype total = 0;
        if (view.grid())
            for (const ChangesKanbanColumn* column : view.grid()->columns())
                total += column->itemCount();
        return total;
    }

    // Reached through the commands handed to each window. The settings window is built at the
    // first call and reused afterwards, so a null pointer means that settings have not been opened
    // yet.
    void openSettings()
    {
        if (!settings)
            settings = std::make_unique<SettingsWindow>(
                SettingsWindow::Services{preference, keychain, policyStore, persistence, [](AppTheme) {}, yarrow});
        settings->show();
        settings->raise();
    }

    yarrow::test::FakeYarrowServer server;
    // The pin store below is built from this preference, so the two have to stay in this order.
    YarrowPreference yarrow{keychain, YarrowDeployment{}};
    PinsStore pins{yarrow};
    AppCommands commands{WindowStore::shared(), {{}, {}, {}, [this] { openSettings(); }, {}}};
    std::unique_ptr<SettingsWindow> settings;
    QList<QPointer<VelkWindow>> m_windows;
};

TEST_F(ChangesBoardUnderXvfb, ThePillShowsASpinnerThenSixtyPullRequestsInFiveColumns)
{
    logIn();
    // The route's handler reads this by reference at each request. Flipping it changes the answer
    // to later requests, but not to one that is already held, which has to be answered by its
    // index.
    bool held = true;
    server.route("GET", "/api/cli/changes", [&](const auto&) {
        return held ? Reply::stall() : Reply::json(200, yarrow::test::changesListBody(sixtyPullRequests()));
    });
    VelkWindow& window = openWindow();
    ChangesPillButton* pill = window.contentView().topBar().changesPill();
    ASSERT_TRUE(pill);
    ASSERT_TRUE(test::waitUntil([&] { return pill->isVisible(); }));
    EXPECT_FALSE(pill->selected());
    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_TRUE(pill->selected());
    ASSERT_TRUE(board(window));
    ChangesView& view = *board(window);
    ASSERT_TRUE(test::waitUntil([&] { return view.model().loading(); }));
    EXPECT_TRUE(view.findChild<ProgressSpinner*>()->isVisible());
    EXPECT_EQ(view.statusLabel().text(), u"Loading\u2026"_s);
    window.grab().save(screenshotPath(u"loading"_s));

    held = false;
    // Finds the oldest request for the list itself. Comparing the path's end keeps out a request
    // for view-settings, whose path starts the same way; -1 means that none has come yet.
    const auto heldRequest = [&] {
        for (const auto& request : server.requests("GET", "/api/cli/changes"))
            if (request.path.endsWith("/api/cli/changes"))
                return request.index;
        return -1;
    };
    ASSERT_TRUE(test::waitUntil([&] { return heldRequest() >= 0; }));
    server.http().respond(heldRequest(),
                          Reply::json(200, yarrow::test::changesListBody(sixtyPullRequests())));
    ASSERT_TRUE(test::waitUntil([&] { return view.grid() && view.grid()->isVisible() && !view.model().loading(); }));
    ASSERT_EQ(view.grid()->columns().size(), 5);
    EXPECT_EQ(cardCount(view), 60);
    for (const ChangesKanbanColumn* column : view.grid()->columns())
        EXPECT_EQ(column->itemCount(), 12);
    QTest::qWait(200);
    window.grab().save(screenshotPath(u"dark"_s));
    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_EQ(board(window), &view) << "pressing the selected pill keeps the board";

    // Refresh pressed from the keyboard is disabled while its load runs: the keyboard waits on the
    // board, where Space acts on nothing, and is back on Refresh once the load has come.
    const auto lastListRequest = [&] {
        // There is no early return here: the loop runs on and keeps the newest index, where
        // heldRequest stops at the oldest.
        int last = -1;
        for (const auto& request : server.requests("GET", "/api/cli/changes"))
            if (request.path.endsWith("/api/cli/changes"))
                last = request.index;
        return last;
    };
    // Taken before the key press, so that a different index later proves that Refresh sent a
    // request of its own.
    const int firstLoad = lastListRequest();
    held = true;
    view.refreshPill().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&view.refreshPill(), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return !view.refreshPill().isEnabled(); }));
    EXPECT_EQ(window.focusWidget(), &view);
    ASSERT_TRUE(test::waitUntil([&] { return lastListRequest() != firstLoad; }));
    // Cleared before the held request is answered, so that any load after it is served at once.
    held = false;
    server.http().respond(lastListRequest(), Reply::json(200, yarrow::test::changesListBody(sixtyPullRequests())));
    ASSERT_TRUE(test::waitUntil([&] { return view.refreshPill().isEnabled(); }));
    EXPECT_EQ(window.focusWidget(), &view.refreshPill());

    // A toast fades in from the top edge to its place and leaves the same way, keeping its text.
    view.model().setToast(u"Syncing 2 PRs\u2026"_s);
    // The fade has to start within setToast() itself, since the event loop gets no turn in
    // between.
    EXPECT_TRUE(view.toastPresence().isRunning());
    ASSERT_TRUE(test::waitUntil([&] { return view.toastPresence().value() == 1; }));
    EXPECT_TRUE(view.toastLabel().isVisible());
    EXPECT_EQ(view.toastLabel().y(), 64);
    view.model().setToast(std::nullopt);
    // The model's toast is already empty at this point, so the label must hold on to the old text
    // until it has faded out.
    EXPECT_TRUE(view.toastLabel().isVisible());
    EXPECT_EQ(view.toastLabel().text(), u"Syncing 2 PRs\u2026"_s);
    EXPECT_TRUE(test::waitUntil([&] { return !view.toastLabel().isVisible(); }));

    // The board is built anew for the light look, as every opening is.
    QApplication::setPalette(stockWidgetPalette(Appearance::light));
    // Leaving for triage removes the board, so the click makes a new one under the light palette.
    // From here on, view no longer stands for the board on screen, and the checks ask
    // board(window) again.
    window.model().setViewMode(ViewMode::triage());
    EXPECT_EQ(board(window), nullptr);
    QTest::mouseClick(pill, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return board(window) && cardCount(*board(window)) == 60; }));
    QTest::qWait(200);
    window.grab().save(screenshotPath(u"light"_s));
}

TEST_F(ChangesBoardUnderXvfb, TheViewSettingsSheetWritesOnlyToItsOwnProductAcrossAnotherWindowAndANewLogin)
{
    logIn();
    // Set before a window opens, so the first product list already holds both. Charlie is the
    // second entry, index 1, which is the number given to choose().
    server.route("GET", "/api/cli/apps",
                 Reply::json(200, R"({"apps":[{"id":"0f8fad5b-d9cb-469f-a165-708677289501","slug":"velk","name":"Velk"},)"
                                  R"({"id":"0f8fad5b-d9cb-469f-a165-708677289502","slug":"charlie","name":"Charlie"}]})"));
    // A save would be accepted and recorded like any other request, so the empty list checked at
    // the end means that none was sent.
    server.route("PUT", "/api/cli/changes/view-settings",
                 Reply::json(200, yarrow::test::viewSettingsBody({u"new"_s, u"open"_s}, 12, 9)));
    VelkWindow& first = openWindow();
    VelkWindow& second = openWindow();
    first.model().setViewMode(ViewMode::changes());
    ChangesView& view = *board(first);
    ASSERT_TRUE(test::waitUntil([&] { return view.grid() && view.grid()->isVisible(); }));

    // Opens the sheet, changes "Stale after", and presses Save if the sheet is still there once
    // `elsewhere` has run.
    const auto editThenSave = [&](const std::function<void()>& elsewhere) {
        view.openViewSettings();
        // A QPointer turns null when the sheet is destroyed, so it can still be asked about after
        // elsewhere() has closed the sheet.
        QPointer<ChangesViewSettingsSheet> sheet = view.settingsSheet();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        QSpinBox& days = sheet->editor().staleDaysBox();
        days.setFocus(Qt::TabFocusReason);
        // One step up leaves an unsaved change in the sheet, which is what a wrongly sent save
        // would carry.
        QTest::keyClick(&days, Qt::Key_Up);
        elsewhere();
        // Covers both outcomes: a sheet that is gone is not clicked, while one that stayed open
        // gets its Save pressed, and the check for PUT requests at the end would then fail.
        if (sheet && sheet->isVisible())
            QTest::mouseClick(&sheet->editor().saveButton(), Qt::LeftButton);
        EXPECT_TRUE(test::waitUntil([&] { return !sheet; })) << "the sheet stayed open";
    };

    editThenSave([&] {
        // The other window's switcher chooses Charlie.
        second.contentView().topBar().productSwitcher()->choose(1);
    });
    EXPECT_EQ(view.model().toast(), u"View settings closed: another product was chosen."_s);
    // The board must have moved on to Charlie before the sheet is opened again, so that the second
    // edit belongs to that product.
    ASSERT_TRUE(test::waitUntil([&] { return view.model().loadedProduct() && view.model().loadedProduct()->app.slug == u"charlie"_s; }));

    editThenSave([&] {
        // Another account's login, noticed as the application notices it, and its products fetched.
        QFile file(yarrow::YarrowCLIAuth::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject{{u"token"_s, u"tok-bravo"_s}, {u"api_base"_s, server.baseUrl().toString()}})
                       .toJson());
        // Closing flushes the new token to disk. Without it, the recheck below could read a file
        // whose content is still in the buffer.
        file.close();
        // Replaced before the recheck, so that the product list fetched for the new login is the
        // new account's.
        server.route("GET", "/api/cli/apps",
                     Reply::json(200, R"({"apps":[{"id":"0f8fad5b-d9cb-469f-a165-7086772895b1","slug":"bravo-ops","name":"Bravo Ops"}]})"));
        yarrow.recheckTokenSource();
        test::waitUntil([&] { return yarrow.selectedApp() && yarrow.selectedApp()->slug == u"bravo-ops"_s; });
    });
    EXPECT_EQ(view.model().toast(), u"View settings closed: the Yarrow account changed."_s);
    first.grab().save(screenshotPath(u"settings-closed"_s));
    EXPECT_TRUE(server.requests("PUT", "/api/cli/changes/view-settings").isEmpty())
        << "a save landed on a product the user did not edit";
}

TEST_F(ChangesBoardUnderXvfb, AFeatureTickedOnOneProductsBoardGoesWhenAnotherProductIsChosen)
{
    logIn();
    server.route("GET", "/api/cli/apps",
                 Reply::json(200, R"({"apps":[{"id":"0f8fad5b-d9cb-469f-a165-708677289501","slug":"velk","name":"Velk"},)"
                                  R"({"id":"0f8fad5b-d9cb-469f-a165-708677289502","slug":"charlie","name":"Charlie"}]})"));
    // Each product's pull requests carry that product's own feature tag.
    const QUuid velkTag(u"3e0c7d2a-1111-4a5b-8c9d-000000000001"_s);
    const QUuid charlieTag(u"3e0c7d2a-1111-4a5b-8c9d-000000000002"_s);
    server.route("GET", "/api/cli/changes", [&](const yarrow::test::FakeYarrowServer::Request& request) {
        // The product asked for decides the answer: ten pull requests for Velk and forty for
        // Charlie, so the card count alone tells whose board is up.
        const bool velk = request.queryItems().contains(std::pair(u"app"_s, u"velk"_s));
        QList<FakePullRequest> prs = sixtyPullRequests().mid(0, velk ? 10 : 40);
        for (FakePullRequest& pr : prs)
            pr.featureTagIDs = {velk ? velkTag : charlieTag};
        return Reply::json(200, yarrow::test::changesListBody(
                                    prs, {{velk ? velkTag : charlieTag, velk ? u"Sign-in"_s : u"Checkout"_s}}));
    });
    VelkWindow& window = openWindow();
    window.model().setViewMode(ViewMode::changes());
    ChangesView& view = *board(window);
    ASSERT_TRUE(test::waitUntil([&] { return view.grid() && view.grid()->isVisible() && cardCount(view) == 10; }));

    FilterCapsuleButton& features = view.filtersBar()->featuresButton();
    QTest::mouseClick(&features, Qt::LeftButton);
    ChangesFeaturePopover& popover = view.filtersBar()->featurePopover();
    ASSERT_TRUE(test::waitUntil([&] { return popover.isVisible(); }));
    QCheckBox* signIn = nullptr;
    // Looks the box up by its text. signIn stays null when the tag is not offered, and the
    // assertion below ends the test before it is used.
    for (QCheckBox* box : popover.findChildren<QCheckBox*>())
        if (box->text() == u"Sign-in"_s)
            signIn = box;
    ASSERT_TRUE(signIn);
    signIn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(signIn, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return features.text() == u"Features (1)"_s; })) << features.text().toStdString();
    // All ten cards carry the Sign-in tag, so ticking it hides none of them.
    ASSERT_EQ(cardCount(view), 10);
    QTest::keyClick(&popover, Qt::Key_Escape);

    window.contentView().topBar().productSwitcher()->choose(1);
    ASSERT_TRUE(test::waitUntil([&] {
        return view.model().loadedProduct() && view.model().loadedProduct()->app.slug == u"charlie"_s && !view.model().loading();
    }));
    EXPECT_EQ(features.text(), u"Features"_s) << "the tag ticked belongs to the product left";
    // Charlie's pull requests carry a different tag. A filter still holding Velk's would match
    // none of them and leave 0 cards instead of 40.
    EXPECT_TRUE(test::waitUntil([&] { return view.grid() && view.grid()->isVisible() && cardCount(view) == 40; }))
        << cardCount(view) << " cards of Charlie's 40 shown";
    window.grab().save(screenshotPath(u"feature-filter-after-product"_s));
}

TEST_F(ChangesBoardUnderXvfb, ARejectedKeyShowsTheBannerAndRetryReloads)
{
    logIn();
    server.route("GET", "/api/cli/changes", Reply::json(401, R"({"error":{"code":"unauthorized","message":"no"}})"));
    VelkWindow& window = openWindow();
    window.model().setViewMode(ViewMode::changes());
    ChangesView& view = *board(window);
    ASSERT_TRUE(test::waitUntil([&] { return view.bannerLabel().isVisible(); }));
    // The sentence from ChangesBoardPresenter has backquotes round the command; the text read from
    // the label has none.
    EXPECT_EQ(test::shownText(view.bannerLabel()),
              u"Your Yarrow key was rejected. Run yarrow login in your terminal again, or paste a new token in Settings \u2192 Yarrow."_s);
    window.grab().save(screenshotPath(u"banner"_s));

    // The route has to change before the click, or Retry would meet the same 401 again.
    server.route("GET", "/api/cli/changes", Reply::json(200, yarrow::test::changesListBody(sixtyPullRequests())));
    QTest::mouseClick(&view.retryButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return view.grid() && view.grid()->isVisible(); }));
    EXPECT_FALSE(view.bannerLabel().isVisible());
    EXPECT_EQ(cardCount(view), 60);
}

TEST_F(ChangesBoardUnderXvfb, WithoutCredentialsOpenSettingsShowsTheYarrowTab)
{
    // Starts on another tab, so that finding Yarrow selected later is the button's doing.
    SettingsTabs::shared().select(u"appearance"_s);
    VelkWindow& window = openWindow();
    EXPECT_FALSE(window.contentView().topBar().changesPill()->isVisible()) << "no credentials, no pill";
    window.model().setViewMode(ViewMode::changes());
    ChangesView& view = *board(window);
    ASSERT_TRUE(test::waitUntil([&] { return view.placeholder().isVisible(); }));
    // No login was written, so nothing at all may be sent, not even a request for products or
    // pins.
    EXPECT_TRUE(server.requests().isEmpty());
    window.grab().save(screenshotPath(u"no-key"_s));

    QTest::mouseClick(&view.placeholder().openSettingsButton(), Qt::LeftButton);
    ASSERT_TRUE(settings);
    ASSERT_TRUE(test::waitUntil([&] { return settings->isVisible(); }));
    // A fresh QSettings reads the location set in the fixture's constructor, so this shows that
    // the choice was stored as well as displayed.
    EXPECT_EQ(QSettings().value(u"settings.selectedTab"_s).toString(), u"yarrow"_s);
    // The distance from the first tab turns the entry found into the index that tabButton() takes.
    const qsizetype yarrowIndex = std::find_if(SettingsTabs::all().begin(), SettingsTabs::all().end(),
                                               [](const SettingsTabs::Tab& tab) { return tab.identifier == u"yarrow"_s; })
        - SettingsTabs::all().begin();
    EXPECT_TRUE(settings->tabButton(int(yarrowIndex))->isChecked());
}

TEST_F(ChangesBoardUnderXvfb, TheEmptyBoardAndEmptyColumnsShowTheirWholeTextsInBothLooks)
{
    logIn();
    server.route("GET", "/api/cli/changes", Reply::json(200, yarrow::test::changesListBody({})));
    VelkWindow& window = openWindow();
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        QApplication::setPalette(stockWidgetPalette(appearance));
        // Going through triage makes the window build the board again, so each pass starts with a
        // new one under the palette set just before.
        window.model().setViewMode(ViewMode::triage());
        window.model().setViewMode(ViewMode::changes());
        ChangesView& view = *board(window);
        ChangesEmptyView* empty = nullptr;
        // The view is searched for again at each poll, because it may not exist until the empty
        // list has arrived. The last poll leaves it in empty for the checks below.
        ASSERT_TRUE(test::waitUntil([&] {
            empty = view.findChild<ChangesEmptyView*>();
            return empty && empty->isVisible();
        }));
        QTest::qWait(100);
        const QImage shot = window.grab().toImage();
        shot.save(screenshotPath(appearance == Appearance::dark ? u"empty-dark"_s : u"empty-light"_s));
        // The board was made in the dark look: in the light one its title and sentence still read.
        for (const QLabel* label : empty->findChildren<QLabel*>()) {
            SCOPED_TRACE(label->text().toStdString());
            // 4.5 is the least contrast that WCAG's level AA asks of text in normal size.
            EXPECT_GE(textContrast(shot, window, *label), 4.5);
        }
    }

    // Stale and Changes Requested hold none of the sixty: each text sits inside its dashed box with room
    // above and below, once the columns are on screen in either look.
    server.route("GET", "/api/cli/changes", Reply::json(200, yarrow::test::changesListBody(sixtyPullRequests())));
    // Three columns are configured and two of them stay without cards, which is the number the
    // wait below looks for.
    server.route("GET", "/api/cli/changes/view-settings",
                 Reply::json(200, yarrow::test::viewSettingsBody({u"stale"_s, u"changes_requested"_s, u"open"_s}, 12, 5)));
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        QApplication::setPalette(stockWidgetPalette(appearance));
        window.model().setViewMode(ViewMode::triage());
        window.model().setViewMode(ViewMode::changes());
        ChangesView& view = *board(window);
        QList<ChangesKanbanColumn*> emptyColumns;
        ASSERT_TRUE(test::waitUntil([&] {
            // Each poll starts over. Without this, columns found by an earlier poll would be
            // counted again and the size could pass 2.
            emptyColumns.clear();
            if (view.grid() && view.grid()->isVisible())
                for (ChangesKanbanColumn* column : view.grid()->columns())
                    if (column->isVisible() && column->emptyBox().isValid())
                        emptyColumns.append(column);
            return emptyColumns.size() == 2;
        }));
        for (ChangesKanbanColumn* column : emptyColumns) {
            const QRect box = column->emptyBox();
            const QLabel* text = nullptr;
            // The label is chosen by its centre lying inside the dashed box, which passes over
            // labels elsewhere in the column.
            for (const QLabel* label : column->findChildren<QLabel*>())
                if (label->isVisible() && box.contains(QRect(label->mapTo(column, QPoint()), label->size()).center()))
                    text = label;
            ASSERT_TRUE(text);
            SCOPED_TRACE(text->text().toStdString());
            const QFontMetrics metrics(text->font());
            // The label may be larger than its words, so the room the words take is worked out
            // from the font, as a single line, and centred on the label.
            QRect glyphs(0, 0, metrics.horizontalAdvance(text->text()), metrics.height());
            glyphs.moveCenter(QRect(text->mapTo(column, QPoint()), text->size()).center());
            EXPECT_TRUE(box.contains(glyphs)) << "the text lies inside its box";
            EXPECT_GE(glyphs.top() - box.top(), 16) << "room above the text";
            EXPECT_GE(box.bottom() - glyphs.bottom(), 16) << "room below the text";
        }
        QTest::qWait(100);
        window.grab().save(screenshotPath(appearance == Appearance::dark ? u"empty-columns-dark"_s : u"empty-columns-light"_s));
    }
}

} // namespace
} // namespace velk
