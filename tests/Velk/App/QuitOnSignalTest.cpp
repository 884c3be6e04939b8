// A signal from the system (a logout, a shutdown) ends Velk as Quit does: real shells on
// pseudo-terminals in a real session store, the session files in a temporary home, and the prompts
// on a pouchdb-server on 127.0.0.1. The test process sends the signal to itself.
#include "../Sync/CloudSyncFixture.h"

#include <Velk/App/QuitSteps.h>
#include <Velk/Sync/CloudSyncCoordinator.h>
#include <Velk/Sync/PromptPublisher.h>
#include <Velk/Windows/WindowStore.h>
#include <Platform/TerminationSignals.h>

#include <support/WaitUntil.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using ResolvedBy = sync::AttentionPromptRecord::ResolvedBy;
using test::waitUntil;

class QuitOnSignalTest : public ::testing::TestWithParam<int>, public test::CloudSyncFixture {
protected:
    // As the session files name it.
    QString folder(const QString& name) const
    {
        QDir(home.path()).mkpath(name);
        return SessionPersistence::canonicalFolderKey(home.filePath(name));
    }
};

TEST_P(QuitOnSignalTest, WritesTheTabsAndResolvesTheOpenPromptBeforeTheTerminalsEnd)
{
    ASSERT_TRUE(ready);
    const QStringList folders{folder(u"deploy"_s), folder(u"build"_s), folder(u"notes"_s)};
    auto store = std::make_unique<SessionStore>();
    TerminalSession& asking = store->newTab(u"deploy"_s, folders[0]);
    TerminalSession& idle = store->newTab(u"build"_s, folders[1]);
    ASSERT_TRUE(waitForShell(asking) && waitForShell(idle));
    auto coordinator = std::make_unique<CloudSyncCoordinator>(*store, account(), QDBusConnection::sessionBus());
    type(asking, u"read -p 'Ship the release? [Y/'n'] ' a\r"_s);
    std::optional<sync::AttentionPromptRecord> open;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& prompt : records<sync::AttentionPromptRecord>())
            if (!prompt.resolvedAt)
                open = prompt;
        return open.has_value() && !coordinator->promptPublisher()->isBusy();
    }, std::chrono::seconds(60)));
    const QList<qint32> shells{childPid(asking), childPid(idle)};

    WindowStore windows;
    platform::TerminationSignals signals;
    ASSERT_TRUE(signals.isInstalled());
    quitOnTerminationSignals(signals, windows);
    QObject context;
    std::chrono::steady_clock::time_point askedAt;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &context,
                     [&coordinator, &askedAt] { finishQuit(*coordinator, askedAt); });
    // The third tab comes just before the signal, so only the quit's own write can hold it.
    store->newTab(u"notes"_s, folders[2]);
    QElapsedTimer sinceSignal;
    QTimer::singleShot(0, &context, [&sinceSignal, &askedAt] {
        sinceSignal.start();
        askedAt = std::chrono::steady_clock::now();
        ::kill(::getpid(), GetParam());
    });
    QCoreApplication::exec();
    const qint64 ended = sinceSignal.elapsed();
    std::printf("signal %d: tabs written and prompt resolved %lld ms after the signal\n", GetParam(),
                static_cast<long long>(ended));

    EXPECT_TRUE(windows.isQuitting()) << "nothing may be asked on the way out";
    QStringList written;
    for (const OpenTabRecord& tab : reopenFiles().openTabs())
        written.append(tab.cwd);
    EXPECT_EQ(written, (QStringList{folders[0], folders[1], folders[2]}));
    std::optional<sync::AttentionPromptRecord> resolved;
    for (const auto& prompt : records<sync::AttentionPromptRecord>())
        if (prompt.promptId == open->promptId)
            resolved = prompt;
    ASSERT_TRUE(resolved && resolved->resolvedAt);
    EXPECT_EQ(resolved->resolvedBy, ResolvedBy::sessionEnded);

    // Then the terminals end, with the process that holds them.
    coordinator.reset();
    store.reset();
    EXPECT_TRUE(waitUntil([&] { return processGone(shells[0]) && processGone(shells[1]); }));
}

INSTANTIATE_TEST_SUITE_P(EachSignal, QuitOnSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
} // namespace velk
