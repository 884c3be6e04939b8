#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Yarrow/Connection/YarrowLoginWatcher.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>

#include <support/WaitUntil.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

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

} // namespace
} // namespace velk
