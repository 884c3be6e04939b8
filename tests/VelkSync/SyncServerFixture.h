#pragma once

#include <VelkSync/SyncDatabase.h>

#include <support/PouchServer.h>
#include <support/TempHome.h>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace velk::sync::test {

// A fresh in-memory server per test, with a database created through the code under test.
class SyncServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isReady());
        ASSERT_TRUE(QCoro::waitFor(database().ensureZone()));
    }

    SyncAccount account(std::optional<SyncKey> withKey) const
    {
        return SyncAccount{server.url(), QStringLiteral("velk-zone"), server.login(), server.password(),
                           std::move(withKey)};
    }
    SyncDatabase database() const { return SyncDatabase(account(key)); }

    velk::test::TempHome home;
    velk::test::PouchServer server;
    SyncKey key = SyncKey::generate();
};

} // namespace velk::sync::test
