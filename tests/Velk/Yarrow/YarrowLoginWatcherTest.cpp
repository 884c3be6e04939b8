#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Yarrow/Connection/YarrowLoginWatcher.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>

#include <support/WaitUntil.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <chrono>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// A home without the tool's folder at first, as before the first login.
class YarrowLoginWatcherTest : public ::testing::Test {
protected:
    test::YarrowTestHome home;
    Keychain keychain;
    YarrowPreference preference{keychain, YarrowDeployment{}};
};

TEST_F(YarrowLoginWatcherTest, ALoginALoginAsAnotherUserAndALogoutWithTheToolAreToldAtOnce)
{
    ASSERT_FALSE(QDir(home.filePath(u".yarrow"_s)).exists());
    ASSERT_EQ(preference.currentTokenSource(), YarrowTokenSource::none());
    YarrowLoginWatcher watcher(preference);
    QSignalSpy redraws(&preference, &YarrowPreference::tokenSourceChanged);
    QSignalSpy accounts(&preference, &YarrowPreference::credentialsChanged);

    home.writeLogin(u"tok-first"_s, u"http://127.0.0.1:9/svc"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !redraws.isEmpty(); })) << "the folder and the file made in a new home";
    EXPECT_EQ(preference.tokenSource().kind, YarrowTokenSource::Kind::cliLogin);
    EXPECT_EQ(accounts.size(), 1);

    // The tool writing the file over, then another file in the same folder, which changes nothing.
    home.writeLogin(u"tok-second"_s, u"http://127.0.0.1:9/svc"_s);
    ASSERT_TRUE(test::waitUntil([&] { return accounts.size() == 2; }));
    QFile other(home.filePath(u".yarrow/config.json"_s));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("{}");
    other.close();
    const qsizetype before = redraws.size();
    home.removeLogin();
    ASSERT_TRUE(test::waitUntil([&] { return accounts.size() >= 3 && redraws.size() > before; }));
    EXPECT_EQ(preference.tokenSource(), YarrowTokenSource::none());
    EXPECT_EQ(accounts.size(), 3) << "the other file changed nothing";
}

TEST_F(YarrowLoginWatcherTest, AFileEmptiedAndWrittenAgainIsReadOnceItRestedAndKeepsTheProduct)
{
    home.writeLogin(u"tok-kept"_s, u"http://127.0.0.1:9/svc"_s);
    ASSERT_EQ(preference.currentTokenSource().kind, YarrowTokenSource::Kind::cliLogin);
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}, {test::appId(1), u"pad"_s, u"Pad"_s}});
    preference.setSelectedAppId(test::appId(1));
    // The rest is ended by the test once the file is whole again, not by the clock.
    YarrowLoginWatcher watcher(preference, nullptr, std::chrono::hours(1));
    QSignalSpy accounts(&preference, &YarrowPreference::credentialsChanged);

    // A save that empties the file first and writes it a moment later.
    QFile file(yarrow::YarrowCLIAuth::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    ASSERT_TRUE(file.resize(0));
    file.flush();
    ASSERT_TRUE(test::waitUntil([&] { return watcher.waitingForRest() || !accounts.isEmpty(); }));
    EXPECT_TRUE(accounts.isEmpty()) << "an empty file read in the middle of a save";
    file.write(whole);
    file.close();

    watcher.setRestPeriod(std::chrono::milliseconds(0));
    ASSERT_TRUE(test::waitUntil([&] { return !watcher.waitingForRest(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(accounts.isEmpty());
    EXPECT_EQ(preference.selectedAppId(), test::appId(1));
    EXPECT_EQ(preference.cachedApps().size(), 2);

    // Emptied for good, it is a logout once it has rested.
    ASSERT_TRUE(QFile(yarrow::YarrowCLIAuth::filePath()).resize(0));
    EXPECT_TRUE(test::waitUntil([&] { return accounts.size() == 1; }));
    EXPECT_EQ(preference.tokenSource(), YarrowTokenSource::none());
}

} // namespace
} // namespace velk
