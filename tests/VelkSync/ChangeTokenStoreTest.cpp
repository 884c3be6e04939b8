/*
 * Checks that ChangeTokenStore keeps a JSON value, number or string, in QSettings under the key it
 * was given. Reading through a second store with the same key shows that the value comes from the
 * settings and not from the first object.
 */
#include <VelkSync/ChangeTokenStore.h>

#include <support/TempHome.h>

#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk::sync {
namespace {

TEST(ChangeTokenStore, KeepsTheSequenceAcrossStoresUntilRemoved)
{
    test::TempHome home;
    const QString key = u"VelkZone.changeToken.mac"_s;
    ChangeTokenStore store(key);
    EXPECT_EQ(store.load(), std::nullopt);

    store.save(QJsonValue(42));
    EXPECT_EQ(ChangeTokenStore(key).load(), QJsonValue(42));
    store.save(QJsonValue(u"17-g1AAAAB"_s));
    EXPECT_EQ(ChangeTokenStore(key).load(), QJsonValue(u"17-g1AAAAB"_s));
    EXPECT_EQ(ChangeTokenStore(u"other"_s).load(), std::nullopt);

    store.save(std::nullopt);
    EXPECT_EQ(store.load(), std::nullopt);
    // Saving no token removes the key itself instead of leaving an empty value behind.
    EXPECT_FALSE(QSettings().contains(key));
}

TEST(ChangeTokenStore, DamagedValueReadsAsNoToken)
{
    test::TempHome home;
    const QString key = u"VelkZone.changeToken.mac"_s;
    // Valid JSON of the wrong shape, such as an empty array or a bare object, counts as damaged
    // too.
    for (const QString& damaged : {u"not json"_s, u"[]"_s, u"[{\"a\":1}]"_s, u"{\"seq\":1}"_s}) {
        SCOPED_TRACE(damaged.toStdString());
        QSettings().setValue(key, damaged);
        EXPECT_EQ(ChangeTokenStore(key).load(), std::nullopt);
    }
    ChangeTokenStore(key).save(QJsonValue(3));
    EXPECT_EQ(ChangeTokenStore(key).load(), QJsonValue(3));
}

} // namespace
} // namespace velk::sync
