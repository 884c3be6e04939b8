// A Changes board of 1,000 pull requests, offscreen: the time of a full rebuild of the filters bar and
// the kanban grid (with layout), and of one search keystroke, which filters and rebuilds them.
// Run with QT_QPA_PLATFORM=offscreen.

#include <Velk/Detection/Keychain.h>
#include <Velk/Yarrow/Changes/ChangesFiltersBar.h>
#include <Velk/Yarrow/Changes/ChangesKanbanGrid.h>
#include <Velk/Yarrow/Changes/ChangesModel.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Pins/PinsStore.h>
#include <VelkYarrow/YarrowCLIAuth.h>

#include <support/FakeYarrowChanges.h>
#include <support/FakeYarrowServer.h>
#include <support/TempHome.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using velk::yarrow::test::FakePullRequest;
using Reply = velk::yarrow::test::FakeYarrowServer::Reply;

namespace {

constexpr int pullRequests = 1000;

// Builds a board that is the same on each run apart from its timestamps. The remainders of i
// spread it over 7 repositories, 13 modules and 23 authors; 250 requests are approved, 250 merged,
// and the other 500 keep the default status.
QList<FakePullRequest> board()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<FakePullRequest> prs;
    for (int i = 0; i < pullRequests; ++i) {
        FakePullRequest pr;
        pr.number = i + 1;
        pr.repository = u"repo-%1"_s.arg(i % 7);
        pr.title = u"Change number %1 touches the %2 module"_s.arg(i).arg(i % 13);
        pr.author = u"author%1"_s.arg(i % 23);
        // Openings lie ten minutes apart and last events five, so no request has an event before
        // it was opened: for i = 999 that is about 6.9 and 3.5 days ago.
        pr.openedAt = now.addSecs(-qint64(i) * 600);
        pr.lastEventAt = now.addSecs(-qint64(i) * 300);
        if (i % 4 == 1)
            pr.status = u"approved"_s;
        if (i % 4 == 2)
            pr.status = u"merged"_s;
        prs.append(pr);
    }
    return prs;
}

// Sorts its own copy, leaving the caller's samples in order. The list must not be empty; seven
// samples give index 3, the true middle.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    velk::test::TempHome home;
    velk::yarrow::test::FakeYarrowServer server;
    // QFile::open does not create missing parent folders.
    QDir(home.path()).mkpath(u".yarrow"_s);
    QFile login(velk::yarrow::YarrowCLIAuth::filePath());
    login.open(QIODevice::WriteOnly);
    login.write(QJsonDocument(QJsonObject{{u"token"_s, u"bench"_s}, {u"api_base"_s, server.baseUrl().toString()}}).toJson());
    // Closing flushes the buffered JSON to disk before the preference and model are built.
    login.close();
    server.route("GET", "/api/cli/changes", Reply::json(200, velk::yarrow::test::changesListBody(board())));
    server.route("GET", "/api/cli/pins", Reply::json(200, R"({"pins":[]})"));

    velk::Keychain keychain;
    velk::YarrowPreference preference(keychain, velk::YarrowDeployment{});
    preference.setCachedApps({{QUuid::createUuid(), u"bench"_s, u"Bench"_s}});
    preference.repairSelection();
    velk::PinsStore pins(preference);
    velk::ChangesModel model(preference, pins);
    // Runs an event loop until the refresh completes, so the check below sees its outcome.
    QCoro::waitFor(model.refresh(true));
    if (!model.envelope()) {
        std::fprintf(stderr, "the board did not load\n");
        return 1;
    }

    QList<double> rebuilds;
    QList<double> keystrokes;
    for (int round = 0; round < 7; ++round) {
        // A new window each round makes the widgets build from scratch; it takes them with it at
        // the end of the round.
        QWidget window;
        window.resize(1600, 1000);
        auto* layout = new QVBoxLayout(&window);
        QElapsedTimer timer;
        timer.start();
        layout->addWidget(new velk::ChangesFiltersBar(model, &window));
        auto* grid = new velk::ChangesKanbanGrid(model, pins, nullptr, std::chrono::seconds(60), &window);
        layout->addWidget(grid);
        window.show();
        // Showing and laying out leave events queued; handling them here brings that work into the
        // measured time.
        QCoreApplication::processEvents();
        rebuilds.append(timer.nsecsElapsed() / 1e6);

        // Apart from case, either query begins 111 titles: for 1 these are 1, 10 to 19 and 100 to
        // 199.
        const QString query = round % 2 ? u"change number 1"_s : u"change number 2"_s;
        timer.restart();
        model.setSearchQuery(query);
        QCoreApplication::processEvents();
        keystrokes.append(timer.nsecsElapsed() / 1e6);
        // Resets the filter outside the timed part, so the next round builds the full board again.
        model.setSearchQuery({});
    }
    std::printf("pull requests: %d\n", pullRequests);
    std::printf("full rebuild (filters bar + grid, shown and laid out): median %.1f ms, worst %.1f ms\n",
                median(rebuilds), *std::max_element(rebuilds.begin(), rebuilds.end()));
    std::printf("search keystroke (filter + rebuild + layout): median %.1f ms, worst %.1f ms\n", median(keystrokes),
                *std::max_element(keystrokes.begin(), keystrokes.end()));
    return 0;
}
