// The Plan and Updates screens in a real window on a real display, against a
// fake Yarrow service reached through a command-line login in a temporary home.
// Screenshots land next to the test binary.
#include "../Windows/WindowFixture.h"
#include "ShownText.h"
#include "YarrowNotificationFixtures.h"

#include <Velk/App/AppCommands.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Sessions/VelkTerminalView.h>
#include <Velk/Shell/HelpTextNames.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/VelkStyle.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <Velk/Sidebar/LayoutSwitcher.h>
#include <Velk/Tabs/TabStrip.h>
#include <Velk/TopBar/NewTerminalCompoundButton.h>
#include <Velk/TopBar/TopBarView.h>
#include <Velk/TopBar/TriagePillButton.h>
#include <Velk/WindowView/ContentView.h>
#include <Velk/WindowView/TerminalContainerView.h>
#include <Velk/WindowView/MarkdownSplitPane.h>
#include <Velk/Yarrow/Connection/EmptyKeyView.h>
#include <Velk/Yarrow/Connection/YarrowLoginWatcher.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Changes/ChangesBoardPresenter.h>
#include <Velk/Yarrow/Changes/ChangesFeaturePopover.h>
#include <Velk/Yarrow/Changes/ChangesFiltersBar.h>
#include <Velk/Yarrow/Changes/ChangesIconPill.h>
#include <Velk/Yarrow/Changes/ChangesKanbanColumn.h>
#include <Velk/Yarrow/Changes/ChangesKanbanGrid.h>
#include <Velk/Yarrow/Changes/ChangesPRCard.h>
#include <Velk/Yarrow/Changes/ChangesPillButton.h>
#include <Velk/Yarrow/Changes/ChangesView.h>
#include <Velk/Yarrow/Changes/FilterCapsuleButton.h>
#include <Velk/Yarrow/GlassLabelPill.h>
#include <Velk/Yarrow/Notifications/NotificationRow.h>
#include <Velk/Yarrow/Notifications/NotificationsBellButton.h>
#include <Velk/Yarrow/Notifications/NotificationsDrawer.h>
#include <Velk/Yarrow/Notifications/NotificationsPopover.h>
#include <Velk/Yarrow/Notifications/NotificationsStore.h>
#include <Velk/Yarrow/Pages/DigestCardView.h>
#include <Velk/Yarrow/Pages/PlanFeatureView.h>
#include <Velk/Yarrow/PaletteLabel.h>
#include <Velk/Yarrow/Pins/BellButton.h>
#include <Velk/Yarrow/Pins/PinsStore.h>
#include <Velk/Yarrow/Plan/FeatureRow.h>
#include <Velk/Yarrow/Plan/PlanFeaturesTab.h>
#include <Velk/Yarrow/Plan/PlanNoticeView.h>
#include <Velk/Yarrow/Plan/PlanPillButton.h>
#include <Velk/Yarrow/Plan/PlanSpecsTab.h>
#include <Velk/Yarrow/Plan/PlanView.h>
#include <Velk/Yarrow/Plan/ProductSwitcherButton.h>
#include <Velk/Yarrow/Plan/SpecRow.h>
#include <Velk/Yarrow/Updates/UpdatesPillButton.h>
#include <Velk/Yarrow/Updates/UpdatesView.h>
#include <VelkYarrow/YarrowCLIAuth.h>

#include <support/FakeYarrowChanges.h>
#include <support/FakeYarrowServer.h>
#include <support/ShowsColour.h>
#include <support/WaitUntil.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using Reply = yarrow::test::FakeYarrowServer::Reply;

QString screenshotPath(const QString& name)
{
    // Built from the place of the running binary, so the pictures don't depend on the working
    // directory.
    return QCoreApplication::applicationDirPath() + u"/yarrow-"_s + name + u".png"_s;
}

QByteArray fixture(const char* name)
{
    QFile file(QString::fromUtf8(VELK_YARROW_VIEW_FIXTURES) + u'/' + QString::fromUtf8(name));
    // A file that can't be opened gives an empty body without failing here; the test then fails
    // where the content it waits for doesn't appear.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One member of the feature page fixture, wrapped as the service sends it.
QByteArray featureFixturePart(const QString& member)
{
    // For "status" this gives {"status": ...}. One fixture file thus backs the feature, status and
    // events routes.
    const QJsonObject page = QJsonDocument::fromJson(fixture("feature-page.json")).object();
    return QJsonDocument(QJsonObject{{member, page.value(member)}}).toJson(QJsonDocument::Compact);
}

// Tests rely on the order and on the ids: index 0 in the switcher is Velk with the id ending in
// 01, index 1 is Docs site with 02.
constexpr auto appsBody = R"({"apps":[{"id":"0f8fad5b-d9cb-469f-a165-708677289501","slug":"velk","name":"Velk"},)"
                          R"({"id":"0f8fad5b-d9cb-469f-a165-708677289502","slug":"docs","name":"Docs site"}]})";

QByteArray specsBody()
{
    // Dates are counted back from the present, so the ages shown stay the same whenever the test
    // runs. The specs go out undated, 3 h, 50 h and 1 h old, which is not the order the list must
    // show: 1 h, 3 h, 50 h, undated.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto spec = [&](int index, const QString& title, const QString& repo, std::optional<qint64> hoursAgo) {
        // The index is padded to two digits, so spec 2 ends in 02 and matches the id of the single
        // spec that the fixture class serves.
        QJsonObject object{{u"id"_s, u"a1b2c3d4-0000-4000-8000-0000000000%1"_s.arg(index, 2, 10, QLatin1Char('0'))},
            {u"title"_s, title}};
        // The repo and the date are left out when absent, not sent as empty values. The undated
        // sketch has neither, which is the case of a row without a meta line.
        if (!repo.isEmpty())
            object.insert(u"repo"_s, repo);
        if (hoursAgo)
            object.insert(u"updated_at"_s, now.addSecs(-*hoursAgo * 3600).toString(Qt::ISODate));
        return object;
    };
    const QJsonArray specs{spec(1, u"Undated sketch of the export flow"_s, u""_s, std::nullopt),
        spec(2, u"Checkout: retry declined cards once before telling the customer"_s, u"web"_s, 3),
        spec(3, u"Search index rebuild"_s, u"api"_s, 50), spec(4, u"Onboarding checklist"_s, u""_s, 1)};
    return QJsonDocument(QJsonObject{{u"specs"_s, specs}}).toJson(QJsonDocument::Compact);
}

QByteArray featuresBody()
{
    // Sent in an order the list must not keep. Dated features come first, newest first, so
    // Checkout at 2 h precedes Search at 30 h. The undated ones follow by name, with case ignored
    // and numbers read as numbers: "Feature 2" before "feature 10".
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto feature
        = [&](const QString& slug, const QString& name, const QString& icon, std::optional<qint64> hoursAgo) {
              QJsonObject object{{u"slug"_s, slug}, {u"name"_s, name}, {u"icon"_s, icon}};
              if (hoursAgo)
                  object.insert(u"last_event_at"_s, now.addSecs(-*hoursAgo * 3600).toString(Qt::ISODate));
              return object;
          };
    const QJsonArray features{feature(u"feature-10"_s, u"feature 10"_s, u"Box"_s, std::nullopt),
        feature(u"search"_s, u"Search"_s, u"Search"_s, 30),
        feature(u"feature-2"_s, u"Feature 2"_s, u"Box"_s, std::nullopt),
        feature(u"checkout"_s, u"Checkout"_s, u"CreditCard"_s, 2)};
    return QJsonDocument(QJsonObject{{u"features"_s, features}}).toJson(QJsonDocument::Compact);
}

class YarrowScreensUnderXvfb : public ::testing::Test, public test::WindowFixture {
protected:
    YarrowScreensUnderXvfb()
    {
        // A QSettings made without arguments finds its file through these two names, below the
        // path set here inside the temporary home.
        QCoreApplication::setOrganizationName(u"Velk"_s);
        QCoreApplication::setApplicationName(u"Velk"_s);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath(u".config"_s));
        // The palette belongs to the application and outlives a test, so each test is put back to
        // dark after one that ended in light.
        QApplication::setPalette(stockWidgetPalette(Appearance::dark));
        // The windows reach the preference and the pins store through these shared pointers. Both
        // objects are members of the fixture, so the destructor has to take the pointers back.
        YarrowPreference::setShared(&yarrow);
        PinsStore::setShared(&pins);
        // Answers for an ordinary session. A test that needs another answer registers the same
        // path again.
        server.route("GET", "/api/cli/apps", Reply::json(200, appsBody));
        server.route("GET", "/api/cli/pins", Reply::json(200, R"({"pins":[]})"));
        server.route("GET", "/api/cli/specs", Reply::json(200, specsBody()));
        // The list sends this id in lower case, but the spec itself is requested with the id in
        // upper case, so the route is written that way.
        server.route("GET", "/api/cli/specs/A1B2C3D4-0000-4000-8000-000000000002",
            Reply::json(200,
                R"({"id":"a1b2c3d4-0000-4000-8000-000000000002","title":"Checkout: retry declined cards once before telling the customer","content":"# Retry\n\nOnce, then tell the customer.\n"})"));
        server.route("GET", "/api/cli/features", Reply::json(200, featuresBody()));
        server.route("GET", "/api/cli/features/checkout", Reply::json(200, featureFixturePart(u"feature"_s)));
        server.route("GET", "/api/cli/features/checkout/status", Reply::json(200, featureFixturePart(u"status"_s)));
        server.route("GET", "/api/cli/events", Reply::json(200, featureFixturePart(u"events"_s)));
        server.route("GET", "/api/cli/digest", Reply::json(200, fixture("digest-card.json")));
    }
    ~YarrowScreensUnderXvfb() override
    {
        // The windows are deleted while the shared objects are still in place. One that has gone
        // already reads as null, which delete accepts.
        for (const QPointer<VelkWindow>& window : m_windows)
            delete window.data();
        PinsStore::setShared(nullptr);
        YarrowPreference::setShared(nullptr);
    }

    // What the command-line tool's login writes.
    void logIn(const QString& token = u"tok-plan"_s)
    {
        // On a first login the directory isn't there yet. Truncating the file lets the same helper
        // replace one login with another later in a test.
        QDir(home.path()).mkpath(u".yarrow"_s);
        QFile file(yarrow::YarrowCLIAuth::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The preference is made with an empty deployment, so the address of the fake server
        // reaches it through api_base.
        file.write(QJsonDocument(QJsonObject{{u"token"_s, token}, {u"api_base"_s, server.baseUrl().toString()}})
                       .toJson());
    }

    VelkWindow& openWindow()
    {
        auto* window = new VelkWindow(WindowID::make(), store, commands, {});
        window->resize(1200, 760);
        window->show();
        // Recorded before the expectations below, so that a window that isn't exposed in time is
        // deleted with the others.
        m_windows.append(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // Key presses and focus need the active window, and a test may have opened another one
        // before.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return *window;
    }

    void loadApps()
    {
        auto loading = yarrow.loadAppsIfNeeded();
        QCoro::waitFor(std::move(loading));
        // Holds for the two products of the default list. A test that serves a list of another
        // length waits on cachedApps() itself.
        ASSERT_EQ(yarrow.cachedApps().size(), 2);
    }

    static void shoot(VelkWindow& window, const QString& name)
    {
        // Runs the event loop for a moment, so that pending layout and painting are done before
        // the grab.
        QTest::qWait(150);
        window.grab().save(screenshotPath(name));
    }

    yarrow::test::FakeYarrowServer server;
    // The empty deployment means that without a login file there is nothing to connect with. The
    // pins store is built from this member and must stay below it.
    YarrowPreference yarrow{keychain, YarrowDeployment{}};
    PinsStore pins{yarrow};
    AppCommands commands{WindowStore::shared(), {}};
    QList<QPointer<VelkWindow>> m_windows;
};

TEST_F(YarrowScreensUnderXvfb, ThePlanScreenFollowsTheCredentialsAndTheAppListAndStartsOnSpecs)
{
    // Opened before any login, so the screen starts from its state without credentials.
    VelkWindow& window = openWindow();
    window.model().setViewMode(ViewMode::plan());
    PlanView* plan = window.contentView().planView();
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->content(), PlanScreenContent::notConnected);
    EXPECT_TRUE(plan->notConnectedView().isVisible());
    EXPECT_TRUE(plan->tabButton(PlanTab::specs).isVisible()) << "the tab row shows in every state";
    QTest::mouseClick(&plan->tabButton(PlanTab::features), Qt::LeftButton);
    EXPECT_EQ(plan->content(), PlanScreenContent::notConnected) << "whatever tab is chosen";
    shoot(window, u"plan-not-connected"_s);

    logIn();
    // Emits the signal by hand, as this test has nothing that watches the login file.
    yarrow.tokenSourceChanged();
    // A token without an app list is a state of its own, between not being connected and showing a
    // tab.
    EXPECT_EQ(plan->content(), PlanScreenContent::waitingForProducts);
    loadApps();
    // The tab clicked while nothing was connected is remembered, so the screen goes to the
    // features and not to the specs.
    EXPECT_EQ(plan->content(), PlanScreenContent::features);
    ASSERT_TRUE(plan->featuresTab());
    EXPECT_EQ(plan->specsTab(), nullptr) << "only the tab on screen exists";

    // The screen is made anew each time the mode is entered, on "Specs".
    window.model().setViewMode(ViewMode::triage());
    EXPECT_EQ(window.contentView().planView(), nullptr);
    window.model().setViewMode(ViewMode::plan());
    plan = window.contentView().planView();
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->tab(), PlanTab::specs);
    EXPECT_EQ(plan->content(), PlanScreenContent::specs);
    EXPECT_TRUE(plan->specsTab());
}

TEST_F(YarrowScreensUnderXvfb, SpecsListNewestFirstAndARowOpensItsCachedFileInTheMarkdownPane)
{
    logIn();
    loadApps();
    VelkWindow& window = openWindow();
    window.model().setViewMode(ViewMode::plan());
    PlanSpecsTab* specs = window.contentView().planView()->specsTab();
    ASSERT_TRUE(specs);
    // Rows can exist before the page that holds them is shown, so both are waited for.
    ASSERT_TRUE(test::waitUntil([&] { return specs->rows().size() == 4 && specs->listPage().isVisible(); }));
    QStringList titles;
    for (const SpecRow* row : specs->rows())
        titles << row->text();
    EXPECT_EQ(titles,
        (QStringList{u"Onboarding checklist"_s, u"Checkout: retry declined cards once before telling the customer"_s,
            u"Search index rebuild"_s, u"Undated sketch of the export flow"_s}));
    // The repo and the age share one line, joined by a middle dot. Row 1 is the spec sent as "web"
    // and 3 hours old.
    EXPECT_EQ(specs->rows()[1]->metaLabel().text(), u"web \u00b7 3 hr. ago"_s);
    EXPECT_TRUE(specs->rows()[3]->metaLabel().isHidden()) << "no repo and no date, no meta line";
    shoot(window, u"plan-specs-dark"_s);

    // Opened from the keyboard: Tab goes from row to row, the row on it ringed, and Return opens it.
    specs->rows()[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(specs->rows()[0], Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), specs->rows()[1]);
    // The ring is checked in the picture itself: the accent colour of the dark look has to occur
    // in the grabbed row.
    EXPECT_TRUE(test::shows(specs->rows()[1]->grab().toImage(), Palette::accent().resolve(Appearance::dark)));
    QTest::keyClick(specs->rows()[1], Qt::Key_Return);
    // The slash at the end keeps the request for the list, which has none, out of the match.
    ASSERT_TRUE(test::waitUntil([&] { return !server.requests("GET", "/api/cli/specs/").isEmpty(); }))
        << specs->rows()[1]->size().width();
    MarkdownController& markdown = window.model().markdownController();
    ASSERT_TRUE(test::waitUntil([&] { return markdown.path().has_value(); }));
    // The file is named after the id in upper case. The title reaches the pane as the display name
    // instead.
    EXPECT_EQ(markdown.path()->fileName(), u"A1B2C3D4-0000-4000-8000-000000000002.md"_s);
    EXPECT_EQ(markdown.displayName(), u"Checkout: retry declined cards once before telling the customer"_s);
    ASSERT_TRUE(test::waitUntil([&] { return specs->rows()[1]->selected(); }));
    EXPECT_FALSE(specs->rows()[0]->selected());
    QFile cached(markdown.path()->toLocalFile());
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    // The file holds the content field as sent, without the title added to it.
    EXPECT_EQ(cached.readAll(), "# Retry\n\nOnce, then tell the customer.\n");
    EXPECT_TRUE(test::waitUntil([&] { return window.contentView().markdownPane().isVisible(); }));

    // Switches the palette with the window still open, so the light picture also shows that the
    // screen follows a change of appearance.
    QApplication::setPalette(stockWidgetPalette(Appearance::light));
    shoot(window, u"plan-specs-light"_s);
}

TEST_F(YarrowScreensUnderXvfb, FeaturesOpenAWorkspaceThatAltLeftLeaves)
{
    logIn();
    loadApps();
    VelkWindow& window = openWindow();
    window.model().setViewMode(ViewMode::plan());
    PlanView& plan = *window.contentView().planView();
    QTest::mouseClick(&plan.tabButton(PlanTab::features), Qt::LeftButton);
    PlanFeaturesTab* features = plan.featuresTab();
    ASSERT_TRUE(features);
    ASSERT_TRUE(test::waitUntil([&] { return features->rows().size() == 4 && features->listPage().isVisible(); }));
    QStringList names;
    for (const FeatureRow* row : features->rows())
        names << row->text();
    EXPECT_EQ(names, (QStringList{u"Checkout"_s, u"Search"_s, u"Feature 2"_s, u"feature 10"_s}))
        << names.join(u", "_s).toStdString();
    EXPECT_EQ(features->rows()[0]->dateText(), u"2 hr. ago"_s);
    // Rows 2 and 3 are the features sent without a last event; they have no date text.
    EXPECT_TRUE(features->rows()[2]->dateText().isEmpty());
    shoot(window, u"plan-features-dark"_s);

    QTest::mouseClick(features->rows()[0], Qt::LeftButton);
    // The page can be there while its parts are still on the way, so the end of loading is awaited
    // as well.
    ASSERT_TRUE(test::waitUntil([&] { return features->featurePage() && !features->model().workspaceLoading(); }));
    EXPECT_TRUE(features->workspace().isVisible());
    EXPECT_TRUE(features->backButton().isVisible());
    const auto events = server.requests("GET", "/api/cli/events");
    // Opening a page asks for the events once and limits them to 20.
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0].query.value_or(QByteArray()).contains("limit=20"));
    shoot(window, u"plan-feature-page-dark"_s);

    // The key goes to the window and not to a control on the page. It clears the selection and
    // brings the list back at once, without a wait.
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(features->model().selectedSummary(), std::nullopt);
    EXPECT_TRUE(features->listPage().isVisible());

    QApplication::setPalette(stockWidgetPalette(Appearance::light));
    shoot(window, u"plan-features-light"_s);
}

TEST_F(YarrowScreensUnderXvfb, AFeaturePageGoesWhenAnotherProductIsChosenInThisWindowOrAnother)
{
    logIn();
    loadApps();
    // Chosen outright, so the starting product doesn't depend on which one the list offers first.
    yarrow.setSelectedAppId(QUuid(u"0f8fad5b-d9cb-469f-a165-708677289501"_s));
    VelkWindow& window = openWindow();
    // Its top bar is all that is used: it changes the product while the first window shows the
    // feature page.
    VelkWindow& other = openWindow();
    window.model().setViewMode(ViewMode::plan());
    PlanView& plan = *window.contentView().planView();
    QTest::mouseClick(&plan.tabButton(PlanTab::features), Qt::LeftButton);
    PlanFeaturesTab* features = plan.featuresTab();
    ASSERT_TRUE(features);
    // The assertions leave the lambda, not the test, when they fail. The first row is Checkout,
    // the newest.
    const auto openCheckout = [&] {
        ASSERT_TRUE(test::waitUntil([&] { return features->rows().size() == 4 && features->listPage().isVisible(); }));
        QTest::mouseClick(features->rows()[0], Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return features->featurePage() && !features->model().workspaceLoading(); }));
        ASSERT_TRUE(features->workspace().isVisible());
    };
    // All three have to hold: no feature selected, no page object left and the workspace hidden. A
    // page that was merely covered by the list would not pass.
    const auto backOnTheList = [&] {
        return !features->model().selectedSummary() && !features->featurePage() && !features->workspace().isVisible();
    };

    struct Case {
        const char* where;
        VelkWindow& switcherWindow;
    };
    // Each round returns to the first product, opens the feature and then chooses the second
    // product from the window named. The selection lives in the preference that both windows
    // share, so the page must go in either case.
    for (const Case& c : {Case{"another window", other}, Case{"this window", window}}) {
        SCOPED_TRACE(c.where);
        ProductSwitcherButton& switcher = *c.switcherWindow.contentView().topBar().productSwitcher();
        switcher.choose(0);
        openCheckout();
        switcher.choose(1);
        EXPECT_TRUE(test::waitUntil(backOnTheList)) << "the page of Velk's feature stays under Docs site";
    }
    EXPECT_TRUE(test::waitUntil([&] { return features->listPage().isVisible(); }));
    // A feature page was opened only while Velk was chosen, so a request here for "docs" would
    // mean that the old page had been loaded again under the new product.
    for (const auto& request : server.requests("GET", "/api/cli/features/")) {
        SCOPED_TRACE(request.target.toStdString());
        // With no query at all, value(0) gives an empty pair, and the comparison fails instead of
        // reading past the end.
        EXPECT_EQ(request.queryItems().value(0), (std::pair<QString, QString>{u"app"_s, u"velk"_s}));
    }
}

TEST_F(YarrowScreensUnderXvfb, BellsOfScreensLoadedForAProductLeftSinceWriteNothing)
{
    // The board has to have a card, because one of the bells pressed below sits on it.
    server.route("GET", "/api/cli/changes", Reply::json(200, yarrow::test::changesListBody({{}})));
    // A pin request would be logged but not answered, so a press that does write can be seen in
    // the log and no reply gets to alter the pins.
    server.route("POST", "/api/cli/pins",
        [](const yarrow::test::FakeYarrowServer::Request&) { return Reply::stall(); });
    logIn();
    loadApps();
    const QUuid velk(u"0f8fad5b-d9cb-469f-a165-708677289501"_s);
    const QUuid docs(u"0f8fad5b-d9cb-469f-a165-708677289502"_s);
    yarrow.setSelectedAppId(velk);

    // Velk's board, its specs and a feature page, each in a window of its own.
    VelkWindow& boardWindow = openWindow();
    boardWindow.model().setViewMode(ViewMode::changes());
    VelkWindow& specsWindow = openWindow();
    specsWindow.model().setViewMode(ViewMode::plan());
    VelkWindow& featureWindow = openWindow();
    featureWindow.model().setViewMode(ViewMode::plan());
    PlanView& featurePlan = *featureWindow.contentView().planView();
    QTest::mouseClick(&featurePlan.tabButton(PlanTab::features), Qt::LeftButton);
    ChangesView* board = boardWindow.contentView().changesView();
    PlanSpecsTab* specs = specsWindow.contentView().planView()->specsTab();
    PlanFeaturesTab* features = featurePlan.featuresTab();
    ASSERT_TRUE(board && specs && features);
    ASSERT_TRUE(test::waitUntil([&] { return features->rows().size() == 4; }));
    QTest::mouseClick(features->rows()[0], Qt::LeftButton);
    // Like the two finders after it, this gives nullptr until its widget has been built, so the
    // three can be polled together.
    const auto cardBell = [&]() -> BellButton* {
        for (ChangesKanbanColumn* column : board->grid() ? board->grid()->columns() : QList<ChangesKanbanColumn*>())
            for (ChangesPRCard* card : column->builtCards())
                return &card->bell();
        return nullptr;
    };
    const auto specBell = [&] {
        return specs->rows().isEmpty() ? nullptr : specs->rows()[0]->parentWidget()->findChild<BellButton*>();
    };
    const auto pageBell = [&] {
        return features->featurePage() ? features->featurePage()->findChild<BellButton*>() : nullptr;
    };
    ASSERT_TRUE(test::waitUntil([&] {
        return cardBell() && specBell() && pageBell() && !features->model().workspaceLoading();
    }));
    // Guarded, because choosing another product deletes some of these widgets; a deleted one reads
    // as null below.
    const QList<QPointer<BellButton>> staleBells{cardBell(), specBell(), pageBell()};

    // From now on Velk's screens stay as they are; Docs is chosen elsewhere and its pins come first.
    for (const QByteArray path : {"/api/cli/changes", "/api/cli/specs", "/api/cli/features"})
        server.route("GET", path, [](const yarrow::test::FakeYarrowServer::Request&) { return Reply::stall(); });
    yarrow.setSelectedAppId(docs);
    QCoro::waitFor(pins.load(true));
    // The pins store has moved on to Docs while the bells still belong to Velk, which is the
    // mismatch the presses are tried in.
    ASSERT_EQ(pins.lastLoadedSlug(), u"docs"_s);
    // The feature page goes with its product; a bell still there writes nothing.
    EXPECT_FALSE(staleBells[2]);
    for (BellButton* bell : staleBells) {
        if (!bell)
            continue;
        const BellPresenter::Entity& entity = bell->presenter().entity();
        SCOPED_TRACE(entity.type.toStdString());
        bell->click();
        // The press must not mark the entity as pinned locally either.
        EXPECT_FALSE(pins.isPinned(entity.type, entity.id));
    }
    // A later request shows the service is past anything the presses could have sent.
    QCoro::waitFor(pins.load(true));
    EXPECT_TRUE(server.requests("POST", "/api/cli/pins").isEmpty());
}

TEST_F(YarrowScreensUnderXvfb, UpdatesShowsTheDigestRecordsItAsSeenAndRetriesAFailure)
{
    logIn();
    loadApps();
    int digestRequests = 0;
    // Read at each request, so the one route answers 500 until the flag is flipped and gives the
    // digest from then on.
    bool failing = true;
    server.route("GET", "/api/cli/digest", [&](const auto&) {
        ++digestRequests;
        return failing ? Reply::json(500, R"({"error":{"code":"x","message":"the digest job is down"}})")
                       : Reply::json(200, fixture("digest-card.json"));
    });
    VelkWindow& window = openWindow();
    window.model().setViewMode(ViewMode::updates());
    UpdatesView* updates = window.contentView().updatesView();
    ASSERT_TRUE(updates);
    ASSERT_TRUE(
        test::waitUntil([&] { return updates->currentContent() != nullptr && updates->retryButton().isVisible(); }));
    // The text joins the HTTP status with the message from the error body.
    EXPECT_EQ(test::shownText(updates->errorLabel()), u"HTTP 500: the digest job is down"_s);
    // A fetch that failed doesn't count as a digest seen.
    EXPECT_EQ(yarrow.lastSeenDigestDate(), std::nullopt);
    ASSERT_TRUE(updates->standupBell());
    EXPECT_EQ(updates->standupBell()->presenter().entity().label, u"Velk standup"_s);

    failing = false;
    QTest::mouseClick(&updates->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return updates->card() && updates->card()->isVisible(); }));
    // One request came from showing the screen and one from Retry.
    EXPECT_EQ(digestRequests, 2);
    EXPECT_EQ(yarrow.lastSeenDigestDate(), u"2026-03-03"_s) << "the card on screen clears the pill's dot";
    EXPECT_TRUE(updates->statusLabel().text().startsWith(u"Updated "_s)) << updates->statusLabel().text().toStdString();
    EXPECT_TRUE(updates->refreshButton().isEnabled());
    shoot(window, u"updates-dark"_s);

    // A screen made anew starts without a digest, so it asks again even within 30 s of the last fetch.
    window.model().setViewMode(ViewMode::plan());
    window.model().setViewMode(ViewMode::updates());
    updates = window.contentView().updatesView();
    ASSERT_TRUE(test::waitUntil([&] { return updates->card() != nullptr; }));
    // Leaving for Plan and coming back adds the third request.
    EXPECT_EQ(digestRequests, 3);
    QApplication::setPalette(stockWidgetPalette(Appearance::light));
    shoot(window, u"updates-light"_s);
}

TEST_F(YarrowScreensUnderXvfb, UpdatesWithoutAKeyShowThePlaceholderAndSendNothing)
{
    VelkWindow& window = openWindow();
    window.model().setViewMode(ViewMode::updates());
    UpdatesView* updates = window.contentView().updatesView();
    ASSERT_TRUE(updates);
    // Without credentials the screen goes straight to the placeholder, and as the empty log below
    // shows, not even the app list is asked for.
    EXPECT_EQ(updates->currentContent(), &updates->placeholder());
    EXPECT_TRUE(updates->placeholder().isVisible());
    EXPECT_TRUE(updates->refreshButton().isEnabled()) << "pressed, it reads the credentials again";
    EXPECT_TRUE(server.requests().isEmpty());
    shoot(window, u"updates-no-key"_s);

    // A login with the command-line tool while the placeholder shows: Refresh takes it up.
    logIn();
    // No watcher runs in this test, so the press is what makes the new login file count.
    QTest::mouseClick(&updates->refreshButton(), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return !server.requests("GET", "/api/cli/digest").isEmpty(); }));
    EXPECT_TRUE(test::waitUntil([&] { return updates->currentContent() != &updates->placeholder(); }));
}

TEST_F(YarrowScreensUnderXvfb, ThePillsShowTheirScreensAndTheActiveOneIsFilledOnTintedGlass)
{
    logIn();
    loadApps();
    VelkWindow& window = openWindow();
    TopBarView& bar = window.contentView().topBar();
    ASSERT_TRUE(bar.planPill() && bar.updatesPill());
    ASSERT_TRUE(test::waitUntil([&] { return bar.planPill()->isVisible(); }));
    // Compares positions, which mean something only once the bar has been laid out; hence the wait
    // for the pill above.
    EXPECT_LT(bar.updatesPill()->x(), bar.planPill()->x()) << "Updates comes before Plan";
    EXPECT_FALSE(bar.planPill()->isActive());
    EXPECT_EQ(bar.planPill()->symbolName(), u"list.bullet.rectangle"_s);

    QTest::mouseClick(bar.planPill(), Qt::LeftButton);
    EXPECT_EQ(window.model().viewMode(), ViewMode::plan());
    EXPECT_TRUE(window.contentView().planView());
    // The active pill differs from the others in two ways, a symbol name ending in ".fill" and a
    // tint, and both have to move when another pill is pressed.
    EXPECT_EQ(bar.planPill()->symbolName(), u"list.bullet.rectangle.fill"_s);
    EXPECT_TRUE(bar.planPill()->tint().has_value());
    EXPECT_EQ(bar.updatesPill()->symbolName(), u"newspaper"_s);
    EXPECT_FALSE(bar.updatesPill()->tint().has_value());
    // Kept to compare addresses after the second press: a press on the active pill must not build
    // the screen anew.
    PlanView* plan = window.contentView().planView();
    QTest::mouseClick(bar.planPill(), Qt::LeftButton);
    EXPECT_EQ(window.contentView().planView(), plan) << "pressing the active pill keeps the screen";

    QTest::mouseClick(bar.updatesPill(), Qt::LeftButton);
    EXPECT_EQ(window.model().viewMode(), ViewMode::updates());
    EXPECT_EQ(bar.updatesPill()->symbolName(), u"newspaper.fill"_s);
    EXPECT_FALSE(bar.planPill()->tint().has_value());
}

TEST_F(YarrowScreensUnderXvfb, TheUpdatesPillsDotFollowsTheLastDigestShownAgainstTheLocalDate)
{
    logIn();
    // The pill is tested by itself on a window model, with no window shown.
    WindowSessionModel& model = makeWindow();
    // Without a time zone this is local time, so the pill compares against the local date. Passing
    // the clock in as a function fixes today at 9 March.
    const QDateTime ninthOfMarch(QDate(2026, 3, 9), QTime(12, 0));
    UpdatesPillButton pill(model, yarrow, [&] { return ninthOfMarch; });
    // Measured before a date is set, so it is the width without the dot. The dot must widen the
    // pill by 11 pixels and its going must give them back.
    const int plainWidth = pill.width();
    struct Case {
        std::optional<QString> seen;
        bool dot;
    };
    // With 9 March as today, the 8th is behind and brings the dot, while the 9th and the 10th
    // don't. With no digest seen at all there is no dot either.
    const Case cases[]
        = {{u"2026-03-08"_s, true}, {u"2026-03-09"_s, false}, {u"2026-03-10"_s, false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        yarrow.setLastSeenDigestDate(c.seen);
        EXPECT_EQ(pill.hasUnseenDigest(), c.dot) << c.seen.value_or(u"unset"_s).toStdString();
        EXPECT_EQ(pill.width(), c.dot ? plainWidth + 11 : plainWidth);
    }
    // The date that gave a dot above, so it is the switch alone that takes the dot away.
    yarrow.setLastSeenDigestDate(u"2026-03-08"_s);
    yarrow.setEnabled(false);
    EXPECT_FALSE(pill.hasUnseenDigest()) << "switched off, no dot";
}

TEST_F(YarrowScreensUnderXvfb, TheProductSwitcherShowsWithTwoAppsInTheServicesOrderAndAPickIsStored)
{
    logIn();
    // Takes the place of the default list of two. The request comes from the switcher once the
    // window is open, so the route must be in place before that.
    server.route("GET", "/api/cli/apps",
        Reply::json(200, R"({"apps":[{"id":"0f8fad5b-d9cb-469f-a165-708677289501","slug":"velk","name":"Velk"}]})"));
    VelkWindow& window = openWindow();
    ProductSwitcherButton* switcher = window.contentView().topBar().productSwitcher();
    ASSERT_TRUE(switcher);
    // The switcher asks for the apps itself when it finds credentials.
    ASSERT_TRUE(test::waitUntil([&] { return yarrow.cachedApps().size() == 1; }));
    EXPECT_FALSE(switcher->isVisible()) << "one app, nothing to switch";
    // The only app is selected even though the switcher stays hidden.
    EXPECT_EQ(yarrow.selectedAppId(), QUuid(u"0f8fad5b-d9cb-469f-a165-708677289501"_s));

    // Two apps, the second named so that sorting would put it first.
    yarrow.setCachedApps({{QUuid(u"0f8fad5b-d9cb-469f-a165-708677289501"_s), u"velk"_s, u"Velk"_s},
        {QUuid(u"0f8fad5b-d9cb-469f-a165-708677289502"_s), u"docs"_s, u"Docs & site"_s}});
    ASSERT_TRUE(test::waitUntil([&] { return switcher->isVisible(); }));
    EXPECT_EQ(switcher->text(), u"Velk"_s);
    // The order is the one given, not by name. The "&" comes back as written, although Qt would
    // take it for a mnemonic mark in button and menu texts.
    EXPECT_EQ(switcher->menuTitles(), (QStringList{u"Velk"_s, u"Docs & site"_s}));
    shoot(window, u"product-switcher"_s);

    switcher->choose(1);
    EXPECT_EQ(switcher->text(), u"Docs & site"_s);
    // Reads the setting itself: the choice is stored at once, with the id in upper case.
    EXPECT_EQ(QSettings().value(u"yarrow.selectedAppId"_s).toString(), u"0F8FAD5B-D9CB-469F-A165-708677289502"_s);

    yarrow.setEnabled(false);
    EXPECT_FALSE(switcher->isVisible()) << "switched off, hidden whatever the apps";
}

TEST_F(YarrowScreensUnderXvfb, AnOpenSwitcherMenuGoesWithAnAccountThatWentAndAChoiceSelectsTheProductItNames)
{
    logIn();
    loadApps();
    VelkWindow& window = openWindow();
    ProductSwitcherButton& switcher = *window.contentView().topBar().productSwitcher();
    ASSERT_TRUE(test::waitUntil([&] { return switcher.isVisible(); }));
    // Neither id occurs in the first account's list, so the selected id tells which account it
    // came from.
    const QUuid bravoOps(u"0f8fad5b-d9cb-469f-a165-7086772895b1"_s);
    const QUuid bravoWeb(u"0f8fad5b-d9cb-469f-a165-7086772895b2"_s);
    // The first account's products are cached already, so this list first comes into play with the
    // second login.
    server.route("GET", "/api/cli/apps",
        Reply::json(200, R"({"apps":[{"id":"0f8fad5b-d9cb-469f-a165-7086772895b1","slug":"ops","name":"Bravo Ops"},)"
                         R"({"id":"0f8fad5b-d9cb-469f-a165-7086772895b2","slug":"web","name":"Bravo Web"}]})"));

    // The menu of the first account is open when the login changes; once the second account's
    // products are in, its items (had it stayed) would name products that are gone.
    bool closedWithTheAccount = false;
    QPointer<QMenu> old;
    // The key press further down doesn't return while the menu is open, so the steps are queued
    // beforehand and run in the menu's own event loop. They have to leave the menu closed for the
    // test to go on.
    QTimer::singleShot(0, &switcher, [&] {
        // The timer can fire before the menu is up, so the steps wait for it first.
        test::waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
        old = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!old)
            return;
        // Changing the file isn't enough, as nothing watches it here; the recheck makes the
        // preference read it.
        logIn(u"tok-bravo"_s);
        yarrow.recheckTokenSource();
        closedWithTheAccount = test::waitUntil([&] { return !old || !old->isVisible(); });
        // Both accounts have two products, so the count alone wouldn't tell their lists apart and
        // the first id is compared too.
        test::waitUntil([&] { return yarrow.cachedApps().size() == 2 && yarrow.cachedApps().first().id == bravoOps; });
        // "Docs site", chosen after all the way a late click would: nothing of the new account is selected.
        if (old && old->actions().size() == 2)
            old->actions().last()->trigger();
        if (old)
            old->close();
    });
    switcher.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&switcher, Qt::Key_Return);
    // The queued steps have run by now, since the key press came back only after the menu had
    // closed.
    EXPECT_TRUE(closedWithTheAccount) << "the old account's menu stayed open";
    EXPECT_NE(yarrow.selectedAppId(), bravoWeb) << "a choice selected a product other than the one it named";
    EXPECT_EQ(yarrow.selectedAppId(), bravoOps) << "the new account's first product, as after any login";

    // Opened again, the menu offers the new account's products, marks the one chosen, and a choice
    // selects the one it names.
    QStringList offered;
    // The mark is gathered twice, from the action and from the accessible item at the same index,
    // and the two lists must agree.
    QList<bool> marked;
    QList<bool> heard;
    QTimer::singleShot(0, &switcher, [&] {
        test::waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
        for (const QAction* action : menu->actions()) {
            offered << action->text();
            marked << action->isChecked();
            const qsizetype index = menu->actions().indexOf(action);
            QAccessibleInterface* item = items ? items->child(int(index)) : nullptr;
            heard << (item && item->state().checkable && item->state().checked);
        }
        menu->grab().save(screenshotPath(u"product-switcher-menu"_s));
        // The first Down reaches Bravo Ops and the second Bravo Web, which Return then chooses.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::keyClick(&switcher, Qt::Key_Return);
    EXPECT_EQ(offered, (QStringList{u"Bravo Ops"_s, u"Bravo Web"_s}));
    EXPECT_EQ(marked, (QList<bool>{true, false})) << "the list marks the product chosen";
    EXPECT_EQ(heard, marked) << "and screen readers hear it checked";
    EXPECT_EQ(yarrow.selectedAppId(), bravoWeb);
    EXPECT_EQ(switcher.text(), u"Bravo Web"_s);
}

// With the notifications store the application keeps, so the top bar has its bell too.
class YarrowTopBarUnderXvfb : public YarrowScreensUnderXvfb {
protected:
    YarrowTopBarUnderXvfb()
    {
        // The service has two notifications, of which the drawer shows the first with its unread
        // dot. Marking one as read is answered with success.
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        server.route("GET", "/api/cli/notifications",
            Reply::json(200, test::notificationListJson({test::notificationJson(1, now), test::notificationJson(2, now, now)}, 1)));
        server.route("PATCH", "/api/cli/notifications/read", Reply::json(200, R"({"ok":true})"));
        NotificationsStore::setShared(&notifications);
    }
    ~YarrowTopBarUnderXvfb() override
    {
        // The windows have to go here too: the notifications store is a member of this class and
        // is destroyed before the base destructor runs. The base then finds its guarded pointers
        // null.
        for (const QPointer<VelkWindow>& window : m_windows)
            delete window.data();
        NotificationsStore::setShared(nullptr);
    }

    static QString nameOf(QWidget* widget)
    {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }
    // Where Tab (or Shift+Tab) takes the keyboard from where it is.
    static QWidget* tab(Qt::KeyboardModifiers modifiers = {})
    {
        // Needs a widget that has the keyboard, since the key is sent to it. Gives back whichever
        // widget has it afterwards, which may be none.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        return QApplication::focusWidget();
    }

    // As the application names its icon buttons.
    HelpTextNames names;
    NotificationsStore notifications{yarrow};
};

TEST_F(YarrowTopBarUnderXvfb, TheTopBarIsWorkedWithTheKeyboardAloneAndAClickLeavesItInTheTerminal)
{
    logIn();
    loadApps();
    VelkWindow& window = openWindow();
    // Leaves one terminal tab in the window, so the stops on either side of it are known.
    window.model().closeWelcomeTab();
    for (const TabEntry& tab : window.model().tabs())
        window.model().closeTerminalTab(tab.id);
    TerminalSession& session = window.model().newTerminal(u"shell"_s, std::nullopt);
    ASSERT_EQ(window.model().tabs().size(), 1);
    TopBarView& bar = window.contentView().topBar();
    ASSERT_TRUE(bar.productSwitcher() && bar.notificationsBell());
    QWidget* shownTab = nullptr;
    // The tab's button may not exist yet, so it is looked up again at each attempt. The strip must
    // also have settled before positions and focus are relied on.
    ASSERT_TRUE(test::waitUntil([&] {
        shownTab = bar.tabStrip().button(session.id());
        return shownTab && shownTab->isVisible() && bar.tabStrip().isSettled() && bar.productSwitcher()->isVisible()
               && bar.notificationsBell()->isVisible();
    }));
    // The shown terminal takes the keyboard by itself.
    VelkTerminalView& terminal = session.terminalView();
    TerminalContainerView& container = *window.contentView().container(session.id());
    // A handover that is still pending would take the focus back later and upset the steps below,
    // so both conditions are awaited.
    ASSERT_TRUE(test::waitUntil([&] { return !container.handsKeyboardSoon() && terminal.hasFocus(); }));

    // A click on the bar's controls leaves the keyboard in the terminal.
    QAbstractButton& shownLayout = bar.layoutSwitcher().horizontalButton();
    // The layout switcher is a plain control and the bell opens a popup; after a click on either,
    // the terminal has to have the keyboard again.
    QTest::mouseClick(&shownLayout, Qt::LeftButton, {}, shownLayout.rect().center());
    EXPECT_TRUE(terminal.hasFocus());
    NotificationsBellButton& bell = *bar.notificationsBell();
    QTest::mouseClick(&bell, Qt::LeftButton, {}, bell.rect().center());
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<NotificationsPopover*>(QApplication::activePopupWidget()); }));
    EXPECT_EQ(QApplication::activePopupWidget()->focusWidget(), nullptr) << "opened with the pointer, nothing in it has a ring";
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
    // Awaited, because the focus may return only some time after the popup is gone.
    EXPECT_TRUE(test::waitUntil([&] { return terminal.hasFocus(); }));

    // From the shown tab Tab goes right to the end of the bar and Shift+Tab left to its start,
    // each control named; the layout switcher is one stop, its chosen layout.
    const QList<QWidget*> right{&bar.layoutSwitcher().horizontalButton(),
        &bar.triagePill(), &bar.newTerminalButton().newTerminalButton(), &bar.newTerminalButton().menuButton()};
    const QList<QWidget*> left{&bell, bar.changesPill(), bar.planPill(), bar.updatesPill(), bar.productSwitcher()};
    for (const auto& [expected, modifiers] : {std::pair{right, Qt::KeyboardModifiers()}, std::pair{left, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        // Each direction starts again from the tab, as the walk before it ended outside the bar.
        shownTab->setFocus(Qt::ShortcutFocusReason);
        ASSERT_TRUE(shownTab->hasFocus());
        for (QWidget* control : expected) {
            QWidget* reached = tab(modifiers);
            // Fatal, because after one wrong stop the controls that follow would be reported as
            // wrong too.
            ASSERT_EQ(reached, control) << (reached ? reached->metaObject()->className() : "nothing") << " instead of "
                                        << control->metaObject()->className();
            EXPECT_FALSE(nameOf(control).isEmpty()) << control->metaObject()->className();
        }
        // One press beyond the last control has to leave the bar, which shows that the list is
        // complete on that side.
        EXPECT_FALSE(bar.isAncestorOf(tab(modifiers))) << "the bar ends there";
    }
    EXPECT_EQ(nameOf(bar.productSwitcher()), u"Velk"_s);
    EXPECT_EQ(nameOf(bar.changesPill()), u"Changes"_s);
    EXPECT_EQ(nameOf(&bar.triagePill()), u"Assistant (Ctrl+Shift+R)"_s);

    // The control the keyboard is on shows the ring.
    const QColor ring = Palette::accent().resolve(Appearance::dark);
    ChangesPillButton& changes = *bar.changesPill();
    // Grabbed without the focus first, so the accent colour found afterwards comes with the focus
    // and isn't part of the pill.
    EXPECT_FALSE(test::shows(changes.grab().toImage(), ring));
    changes.setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(test::shows(changes.grab().toImage(), ring));

    // Return on the switcher opens its menu with the keyboard in it; Esc gives it back.
    ProductSwitcherButton& switcher = *bar.productSwitcher();
    switcher.setFocus(Qt::TabFocusReason);
    bool menuOpened = false;
    // Queued before the key press for the same reason as any menu here: the press comes back only
    // when the menu has closed, and Esc closes it.
    QTimer::singleShot(0, &switcher, [&] {
        test::waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        menuOpened = menu != nullptr;
        if (menu)
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::keyClick(&switcher, Qt::Key_Return);
    EXPECT_TRUE(menuOpened);
    EXPECT_TRUE(test::waitUntil([&] { return switcher.hasFocus(); }));

    // Return on the bell opens the drawer with the keyboard on its first control, Tab goes on to
    // the rows, and Esc gives the keyboard back to the bell.
    bell.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&bell, Qt::Key_Return);
    NotificationsPopover* popover = nullptr;
    // Waits for the rows as well as the popup, because the drawer can open before the
    // notifications are in.
    ASSERT_TRUE(test::waitUntil([&] {
        popover = qobject_cast<NotificationsPopover*>(QApplication::activePopupWidget());
        return popover && popover->drawer()->rows().size() == 2;
    }));
    QAbstractButton* markAllRead = popover->drawer()->markAllReadButton();
    ASSERT_TRUE(test::waitUntil([&] { return markAllRead->hasFocus(); }));
    EXPECT_TRUE(test::shows(markAllRead->grab().toImage(), ring));
    for (NotificationRow* row : popover->drawer()->rows()) {
        // Starting from "mark all read", one Tab leads to each row in the order of the list.
        EXPECT_EQ(tab(), row) << row->accessibleName().toStdString();
        EXPECT_FALSE(nameOf(row).isEmpty());
    }
    // Space reads the unread row; the list is made again and the keyboard stays on it.
    NotificationRow* unread = popover->drawer()->rows().first();
    // This pointer is used up to the key press and not after it. The list is rebuilt then, so its
    // first row is asked for again each time.
    ASSERT_TRUE(unread->showsDot());
    unread->setFocus(Qt::TabFocusReason);
    QTest::keyClick(unread, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return !popover->drawer()->rows().first()->showsDot(); }));
    EXPECT_EQ(QApplication::focusWidget(), popover->drawer()->rows().first());
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        QApplication::setPalette(stockWidgetPalette(appearance));
        QCoreApplication::processEvents();
        popover->grab().save(screenshotPath(appearance == Appearance::dark ? u"drawer-focus-dark"_s : u"drawer-focus-light"_s));
    }
    // Back to dark, the look whose accent colour the ring was taken from and the one the last
    // picture is taken in.
    QApplication::setPalette(stockWidgetPalette(Appearance::dark));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(test::waitUntil([&] { return bell.hasFocus(); }));

    // Return on Plan and Space on Changes show their screens, the keyboard staying on the pill.
    bar.planPill()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar.planPill(), Qt::Key_Return);
    EXPECT_EQ(window.model().viewMode(), ViewMode::plan());
    EXPECT_EQ(QApplication::focusWidget(), bar.planPill());
    // Tab goes right from Plan, and the next stop is Changes, the reverse of the walk to the left
    // above.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &changes);
    QTest::keyClick(&changes, Qt::Key_Space);
    EXPECT_EQ(window.model().viewMode(), ViewMode::changes());
    EXPECT_TRUE(window.contentView().changesView());
    EXPECT_EQ(QApplication::focusWidget(), &changes);
    shoot(window, u"top-bar-focus"_s);
}

TEST_F(YarrowTopBarUnderXvfb, ScreenReadersHearTheNameOfEveryWindowAndWhichScreenTabAndAuthorIsChosen)
{
    // Two authors give three chips, "All", "mira" and "sam", which is the count awaited further
    // down.
    QList<yarrow::test::FakePullRequest> prs(2);
    prs[0].number = 1;
    prs[0].author = u"mira"_s;
    prs[1].number = 2;
    prs[1].author = u"sam"_s;
    server.route("GET", "/api/cli/changes", Reply::json(200, yarrow::test::changesListBody(prs)));
    logIn();
    loadApps();
    VelkWindow& window = openWindow();
    TopBarView& bar = window.contentView().topBar();
    ASSERT_TRUE(bar.updatesPill() && bar.planPill() && bar.changesPill() && bar.notificationsBell());
    const auto role = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->role(); };
    // A tab reports itself as selected and a radio button as checked, so either state counts as
    // chosen.
    const auto chosen = [](QWidget* widget) {
        const QAccessible::State state = QAccessible::queryAccessibleInterface(widget)->state();
        return state.selected || state.checked;
    };
    // Returns the names of all the chosen pills, so comparing with a list of one also proves that
    // the others are not chosen. The role is checked along the way.
    const auto chosenScreens = [&] {
        QStringList found;
        for (QWidget* pill : std::initializer_list<QWidget*>{bar.updatesPill(), bar.planPill(), bar.changesPill()}) {
            EXPECT_EQ(role(pill), QAccessible::PageTab) << nameOf(pill).toStdString();
            if (chosen(pill))
                found << nameOf(pill);
        }
        return found;
    };
    // Every window on screen, the popups among them, has a name.
    const auto unnamedWindows = [&] {
        QStringList found;
        // Popups are top-level widgets too, which is how the popover and the drawer get into this
        // search. Hidden ones are passed over.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && nameOf(widget).isEmpty())
                found << QString::fromUtf8(widget->metaObject()->className());
        return found;
    };

    window.model().setViewMode(ViewMode::plan());
    EXPECT_EQ(chosenScreens(), QStringList{u"Plan"_s});
    PlanView& plan = *window.contentView().planView();
    EXPECT_EQ(role(&plan.tabButton(PlanTab::specs)), QAccessible::PageTab);
    // The specs tab is the one a newly made Plan screen starts on.
    EXPECT_TRUE(chosen(&plan.tabButton(PlanTab::specs)));
    EXPECT_FALSE(chosen(&plan.tabButton(PlanTab::features)));
    QTest::mouseClick(&plan.tabButton(PlanTab::features), Qt::LeftButton);
    EXPECT_FALSE(chosen(&plan.tabButton(PlanTab::specs)));
    EXPECT_TRUE(chosen(&plan.tabButton(PlanTab::features)));

    window.model().setViewMode(ViewMode::changes());
    EXPECT_EQ(chosenScreens(), QStringList{u"Changes"_s});
    ASSERT_TRUE(test::waitUntil([&] { return window.contentView().changesView()->filtersBar(); }));
    ChangesFiltersBar& filters = *window.contentView().changesView()->filtersBar();
    const QLayout& chips = *filters.contributorRow().layout();
    // The filters bar can be there before the authors have become chips.
    ASSERT_TRUE(test::waitUntil([&] { return chips.count() == 3; }));
    const auto chosenAuthors = [&] {
        QStringList found;
        for (int index = 0; index < chips.count(); ++index) {
            QWidget* chip = chips.itemAt(index)->widget();
            EXPECT_EQ(role(chip), QAccessible::RadioButton) << nameOf(chip).toStdString();
            if (chosen(chip))
                found << nameOf(chip);
        }
        return found;
    };
    EXPECT_EQ(chosenAuthors(), QStringList{u"All"_s});
    QWidget* mira = chips.itemAt(1)->widget();
    QTest::mouseClick(mira, Qt::LeftButton);
    // The chips are made anew after a choice. Waiting for another widget at index 1 keeps the
    // check from reading the old row.
    ASSERT_TRUE(test::waitUntil([&] { return chips.itemAt(1)->widget() != mira; }));
    EXPECT_EQ(chosenAuthors(), QStringList{u"mira"_s});

    // The Features popover of a board without features, and the notifications drawer.
    QTest::mouseClick(&filters.featuresButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return filters.featurePopover().isVisible(); }));
    EXPECT_EQ(unnamedWindows(), QStringList{});
    // Closed before the bell is pressed, so the next check is about the drawer alone.
    filters.featurePopover().close();
    QTest::mouseClick(bar.notificationsBell(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return bar.notificationsBell()->popover() && bar.notificationsBell()->popover()->isVisible(); }));
    EXPECT_EQ(unnamedWindows(), QStringList{});
    bar.notificationsBell()->popover()->close();
}

TEST_F(YarrowTopBarUnderXvfb, AServiceAwayAtLaunchFillsPlanTheSwitcherAndTheDrawerOnceItAnswers)
{
    logIn();
    // Short waits between attempts, so that the test waits on the service coming back, not on them.
    yarrow.setAppsRetryDelays(std::chrono::milliseconds(50), std::chrono::milliseconds(400));
    // Held by shared pointer, so the flag lives as long as the route's handler does, and flipping
    // it changes the very next answer.
    const auto away = std::make_shared<bool>(true);
    server.route("GET", "/api/cli/apps", [away](const yarrow::test::FakeYarrowServer::Request&) {
        // The connection is broken off instead of answered with an error, as with a service that
        // can't be reached.
        return *away ? Reply::reset() : Reply::json(200, appsBody);
    });
    VelkWindow& window = openWindow();
    window.model().setViewMode(ViewMode::plan());
    PlanView* plan = window.contentView().planView();
    TopBarView& bar = window.contentView().topBar();
    ASSERT_TRUE(plan && bar.productSwitcher() && bar.notificationsBell());
    // Three requests mean a first attempt and at least two repeats, so the asking goes on after
    // the first repeat fails as well.
    ASSERT_TRUE(test::waitUntil([&] { return server.requests("GET", "/api/cli/apps").size() >= 3; }))
        << "a failed app list is asked for again by itself";
    EXPECT_EQ(plan->content(), PlanScreenContent::waitingForProducts);
    EXPECT_FALSE(bar.productSwitcher()->isVisible());
    QTest::mouseClick(bar.notificationsBell(), Qt::LeftButton, {}, bar.notificationsBell()->rect().center());
    NotificationsPopover* popover = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        popover = qobject_cast<NotificationsPopover*>(QApplication::activePopupWidget());
        return popover != nullptr;
    }));
    // The notifications route answers all along. It is the missing app list that holds the drawer
    // in its loading state.
    EXPECT_EQ(popover->drawer()->content(), NotificationsDrawerModel::Content::loading) << "not \"Nothing yet\"";

    // Nothing else is pressed: Plan, the switcher and the drawer fill once the service answers.
    *away = false;
    // The three parts are awaited together, with a longer limit, since the next attempt and the
    // requests that follow it all have to go through first.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            return plan->content() == PlanScreenContent::specs && bar.productSwitcher()->isVisible()
                   && popover->drawer()->rows().size() == 2;
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(bar.productSwitcher()->text(), u"Velk"_s);
    // Once the list is in, no further attempt may be waiting.
    EXPECT_FALSE(yarrow.appsRetryPending());
    popover->grab().save(screenshotPath(u"drawer-after-outage"_s));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
    shoot(window, u"plan-after-outage"_s);
}

TEST_F(YarrowTopBarUnderXvfb, AfterARefusalPlanAndTheDrawerSaySoAndANewLoginIsTakenUpWhenPlanIsShown)
{
    // The service answers each token until the test revokes it, and 401 from then on.
    const auto revoked = std::make_shared<QSet<QByteArray>>();
    const auto serve = [&](const QByteArray& path, QByteArray body) {
        // The body is copied into the handler and the set of revoked tokens is shared with it, so
        // an insert by the test takes effect at the next request.
        server.route("GET", path, [revoked, body](const yarrow::test::FakeYarrowServer::Request& request) {
            return revoked->contains(request.header("Authorization")) ? Reply::json(401, "{}") : Reply::json(200, body);
        });
    };
    serve("/api/cli/apps", appsBody);
    serve("/api/cli/specs", specsBody());
    serve("/api/cli/features", featuresBody());
    serve("/api/cli/notifications", test::notificationListJson({test::notificationJson(1, QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}, 1));
    logIn();
    loadApps();
    const QUuid docs(u"0f8fad5b-d9cb-469f-a165-708677289502"_s);
    // The second product, not the first: a selection that was dropped and repaired would fall back
    // to the first, and the checks below would notice.
    yarrow.setSelectedAppId(docs);
    VelkWindow& window = openWindow();
    window.model().setViewMode(ViewMode::plan());
    PlanView* plan = window.contentView().planView();
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->content(), PlanScreenContent::specs);

    // Nothing on screen changes yet. It takes the next request, the one the features tab sends, to
    // meet the 401.
    revoked->insert("Bearer tok-plan");
    QTest::mouseClick(&plan->tabButton(PlanTab::features), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return plan->content() == PlanScreenContent::keyRejected; }));
    EXPECT_TRUE(plan->keyRejectedView().isVisible());
    EXPECT_EQ(plan->keyRejectedView().titleLabel().text(), u"Your Yarrow key was rejected"_s);
    EXPECT_EQ(yarrow.selectedAppId(), docs) << "the chosen product stays for the next login";
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(stockWidgetPalette(appearance));
        shoot(window, appearance == Appearance::dark ? u"plan-key-rejected-dark"_s : u"plan-key-rejected-light"_s);
    }

    NotificationsBellButton& bell = *window.contentView().topBar().notificationsBell();
    QTest::mouseClick(&bell, Qt::LeftButton, {}, bell.rect().center());
    NotificationsPopover* popover = nullptr;
    // The popup comes up first and the refusal shows in it later, so its content is part of the
    // wait.
    ASSERT_TRUE(test::waitUntil([&] {
        popover = qobject_cast<NotificationsPopover*>(QApplication::activePopupWidget());
        return popover && popover->drawer()->content() == NotificationsDrawerModel::Content::keyRejected;
    }));
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(stockWidgetPalette(appearance));
        QCoreApplication::processEvents();
        popover->grab().save(screenshotPath(appearance == Appearance::dark ? u"drawer-key-rejected-dark"_s : u"drawer-key-rejected-light"_s));
    }
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activePopupWidget() == nullptr; }));

    // A new login with the command-line tool, then Plan is shown again.
    const qsizetype askedBefore = server.requests().size();
    logIn(u"tok-new"_s);
    // Leaving Plan and entering it again is what has the login file read anew, as no watcher runs
    // in this test.
    window.model().setViewMode(ViewMode::triage());
    window.model().setViewMode(ViewMode::plan());
    plan = window.contentView().planView();
    ASSERT_TRUE(plan);
    EXPECT_TRUE(test::waitUntil([&] { return plan->content() == PlanScreenContent::specs; }));
    EXPECT_EQ(yarrow.selectedAppId(), docs) << "the same account keeps its product";
    EXPECT_FALSE(yarrow.credentialsRefused());
    // From the new login on, the old token must not be sent again. The list must not be empty, or
    // the loop below would prove nothing.
    const QList<yarrow::test::FakeYarrowServer::Request> asked = server.requests().mid(askedBefore);
    ASSERT_FALSE(asked.isEmpty());
    for (const auto& request : asked)
        EXPECT_EQ(request.header("Authorization"), "Bearer tok-new") << request.target.toStdString();
}

TEST_F(YarrowScreensUnderXvfb, AfterARefusalANewLoginFillsTheBoardAndUpdatesOnViewWithNothingPressed)
{
    // The service answers each token until the test revokes it, and 401 from then on.
    const auto revoked = std::make_shared<QSet<QByteArray>>();
    const auto serve = [&](const QByteArray& path, QByteArray body) {
        server.route("GET", path, [revoked, body](const yarrow::test::FakeYarrowServer::Request& request) {
            return revoked->contains(request.header("Authorization")) ? Reply::json(401, "{}") : Reply::json(200, body);
        });
    };
    serve("/api/cli/apps", appsBody);
    serve("/api/cli/digest", fixture("digest-card.json"));
    QList<yarrow::test::FakePullRequest> pullRequests;
    for (int number = 1; number <= 12; ++number) {
        yarrow::test::FakePullRequest pullRequest;
        pullRequest.number = number;
        pullRequest.title = u"Change %1"_s.arg(number);
        pullRequests.append(pullRequest);
    }
    serve("/api/cli/changes", yarrow::test::changesListBody(pullRequests));
    logIn();
    loadApps();
    // Watches the login file, so that a login written further down is taken up without a key or a
    // click.
    YarrowLoginWatcher watcher(yarrow);
    const QUuid docs(u"0f8fad5b-d9cb-469f-a165-708677289502"_s);
    // Not the first of the list, so that keeping the product can be told from falling back to the
    // first one.
    yarrow.setSelectedAppId(docs);
    VelkWindow& boardWindow = openWindow();
    boardWindow.model().setViewMode(ViewMode::changes());
    VelkWindow& updatesWindow = openWindow();
    updatesWindow.model().setViewMode(ViewMode::updates());
    ChangesView* board = boardWindow.contentView().changesView();
    UpdatesView* updates = updatesWindow.contentView().updatesView();
    ASSERT_TRUE(board && updates);
    // True when both screens show their content, the board its grid and Updates its card. It is
    // used before the refusal and again after the new login.
    const auto filled = [&] {
        return board->presenter().content() == ChangesBoardPresenter::Content::board && board->grid()
               && board->grid()->isVisible() && updates->card() && updates->card()->isVisible();
    };
    ASSERT_TRUE(test::waitUntil(filled));

    // The service refuses the token; Refresh on the board, by keys.
    revoked->insert("Bearer tok-plan");
    // The second window was opened last and is the active one, so the board's window has to be
    // brought back before a key can reach its pill.
    boardWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&boardWindow));
    board->refreshPill().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&board->refreshPill(), Qt::Key_Space);
    const QString rejected = u"Your Yarrow key was rejected. Run yarrow login in your terminal again, or paste a new token in Settings \u2192 Yarrow."_s;
    // Refresh was pressed on the board alone, yet the Updates window has to show the same refusal.
    ASSERT_TRUE(test::waitUntil([&] {
        return board->bannerLabel().isVisible() && test::shownText(board->bannerLabel()) == rejected
               && updates->errorLabel().isVisible() && test::shownText(updates->errorLabel()) == rejected;
    }));
    EXPECT_EQ(yarrow.selectedAppId(), docs);

    // The tool writes a new login for the same account; nothing is pressed.
    const qsizetype before = server.requests().size();
    logIn(u"tok-new"_s);
    EXPECT_TRUE(test::waitUntil(filled)) << "board " << int(board->presenter().content()) << ", Updates "
                                         << int(updates->model().content());
    // Looks only at requests sent since the new login, and wants the path, the new token and the
    // chosen product on one and the same request.
    const auto askedFor = [&](const QByteArray& path) {
        for (const auto& request : server.requests().mid(before))
            if (request.path.endsWith(path) && request.header("Authorization") == "Bearer tok-new"
                && request.queryItems().contains(std::pair(u"app"_s, u"docs"_s)))
                return true;
        return false;
    };
    EXPECT_TRUE(askedFor("/api/cli/changes"));
    EXPECT_TRUE(askedFor("/api/cli/digest"));
    EXPECT_EQ(yarrow.selectedAppId(), docs) << "the same account keeps its product";
    // The switcher shows the kept product by its name, so the app list was loaded again for the
    // new token.
    EXPECT_EQ(boardWindow.contentView().topBar().productSwitcher()->text(), u"Docs site"_s);
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(stockWidgetPalette(appearance));
        const QString look = appearance == Appearance::dark ? u"dark"_s : u"light"_s;
        shoot(boardWindow, u"board-after-new-login-"_s + look);
        shoot(updatesWindow, u"updates-after-new-login-"_s + look);
    }

    // Tab from each screen's header never lands on a list or a page that scrolls: it goes from
    // control to control.
    const auto walk = [](VelkWindow& window, QWidget& from) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        from.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(from.hasFocus());
        // Thirty presses from the header, each sent to the widget that has the keyboard at that
        // moment. The number of the press is part of the message, so a wrong stop can be found
        // again.
        for (int press = 1; press <= 30; ++press) {
            QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
            QWidget* reached = window.focusWidget();
            ASSERT_TRUE(reached);
            ASSERT_FALSE(qobject_cast<QAbstractScrollArea*>(reached))
                << reached->metaObject()->className() << " after " << press << " Tab presses from "
                << from.metaObject()->className();
        }
    };
    walk(boardWindow, board->refreshPill());
    walk(updatesWindow, updates->refreshButton());
    updatesWindow.model().setViewMode(ViewMode::plan());
    PlanView* plan = updatesWindow.contentView().planView();
    ASSERT_TRUE(plan);
    // The rows have to be there before the walk, or Tab would have little to step through and the
    // list itself wouldn't be put to the test.
    ASSERT_TRUE(test::waitUntil([&] { return plan->specsTab() && plan->specsTab()->rows().size() == 4; }));
    walk(updatesWindow, plan->tabButton(PlanTab::specs));
}

TEST_F(YarrowScreensUnderXvfb, TheSwitcherReachesTheLastOfAThousandProductsByKeyboardOnScreen)
{
    // The application's own style, whose long menus scroll.
    QApplication::setStyle(new VelkStyle);
    QJsonArray apps;
    // The id is derived from the number, which makes it different for each product and the same in
    // each run.
    for (int i = 0; i < 1000; ++i)
        apps.append(QJsonObject{{u"id"_s, QUuid::createUuidV5(QUuid(), QString::number(i)).toString(QUuid::WithoutBraces)},
            {u"slug"_s, u"product-%1"_s.arg(i)}, {u"name"_s, u"Product %1"_s.arg(i)}});
    server.route("GET", "/api/cli/apps",
        Reply::json(200, QJsonDocument(QJsonObject{{u"apps"_s, apps}}).toJson(QJsonDocument::Compact)));
    logIn();
    VelkWindow& window = openWindow();
    ProductSwitcherButton& switcher = *window.contentView().topBar().productSwitcher();
    // Waits on the count here because loadApps() expects a list of two.
    ASSERT_TRUE(test::waitUntil([&] { return yarrow.cachedApps().size() == 1000 && switcher.isVisible(); }));

    switcher.setFocus(Qt::TabFocusReason);
    // Filled in while the menu is open and compared after it has closed, when it can no longer be
    // asked.
    QRect menuGeometry;
    QString reached;
    QTimer::singleShot(0, &switcher, [&] {
        test::waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menuGeometry = menu->geometry();
        menu->grab().save(screenshotPath(u"switcher-thousand"_s));
        // Makes an item active, so that the page keys have a place to start from.
        QTest::keyClick(menu, Qt::Key_Down);
        // Ends at the last item or after 200 presses, whichever is first, so a menu that stops
        // moving can't hang the test. For 1000 products that is enough if a page moves by 5 items
        // or more.
        for (int presses = 0; presses < 200 && menu->activeAction() != menu->actions().last(); ++presses)
            QTest::keyClick(menu, Qt::Key_PageDown);
        reached = menu->activeAction() ? menu->activeAction()->text() : QString();
        menu->grab().save(screenshotPath(u"switcher-thousand-end"_s));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::keyClick(&switcher, Qt::Key_Return);
    const QRect screen = switcher.screen()->availableGeometry();
    // The whole menu has to lie within the usable part of the screen, however many items it holds.
    EXPECT_TRUE(screen.contains(menuGeometry)) << "menu " << menuGeometry.width() << "x" << menuGeometry.height()
                                               << " on a screen of " << screen.width() << "x" << screen.height();
    EXPECT_EQ(reached, u"Product 999"_s);
    EXPECT_EQ(switcher.text(), u"Product 999"_s);
    // The id is compared as well as the name, so it is the product that was chosen and not just
    // its text.
    EXPECT_EQ(yarrow.selectedAppId(), yarrow.cachedApps().last().id);
}

TEST_F(YarrowScreensUnderXvfb, ALoginOrLogoutWithTheToolShowsOrHidesTheYarrowControlsOfBothWindowsAtOnce)
{
    logIn();
    loadApps();
    YarrowLoginWatcher watcher(yarrow);
    VelkWindow& first = openWindow();
    VelkWindow& second = openWindow();
    // The Plan pill stands for the controls of its window. The answer is true only when both
    // windows agree with what is asked, so one that lags behind is noticed.
    const auto controlsShown = [&](bool shown) {
        for (VelkWindow* window : {&first, &second})
            if (window->contentView().topBar().planPill()->isVisible() != shown)
                return false;
        return true;
    };
    ASSERT_TRUE(controlsShown(true));
    first.model().setViewMode(ViewMode::plan());

    // Removing the file is the logout. The watcher has to notice it and hide the controls in both
    // windows.
    QFile::remove(yarrow::YarrowCLIAuth::filePath());
    EXPECT_TRUE(test::waitUntil([&] { return controlsShown(false); })) << "nothing pressed";
    EXPECT_EQ(first.contentView().planView()->content(), PlanScreenContent::notConnected);
    EXPECT_TRUE(yarrow.cachedApps().isEmpty()) << "the old account's apps go";

    // The file is created anew and not just changed, so the watcher must still be following the
    // place after the file has gone.
    logIn(u"tok-again"_s);
    EXPECT_TRUE(test::waitUntil([&] { return controlsShown(true); }));
    // Showing the specs takes an app list, which the logout emptied, so it has to have been
    // fetched again without a press.
    EXPECT_TRUE(test::waitUntil([&] { return first.contentView().planView()->content() == PlanScreenContent::specs; }));
}

} // namespace
} // namespace velk
