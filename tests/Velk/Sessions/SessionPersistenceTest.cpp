/*
 * Exercises the session store against real files in a temporary home. Tests either prepare files
 * by hand and then create a SessionPersistence on that folder, or change one and read what it
 * wrote. Changes reach the disk in three ways, each covered here: an explicit flush, a timer in
 * the event loop, and destruction of the object. Inner blocks therefore matter, since leaving one
 * forces pending writes out before the files are checked.
 */
#include <Velk/Sessions/SessionPersistence.h>

#include <support/TempHome.h>
#include <support/WaitUntil.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::BrowserRecord;
using velk::OpenTabRecord;
using velk::SessionPersistence;
using velk::sync::TabCustomization;
using velk::sync::TabTint;

namespace {

class SessionPersistenceTest : public ::testing::Test {
protected:
    QString folder() const { return home.filePath(u".local/share/Velk"_s); }
    QString file(const QString& name) const { return folder() + u'/' + name; }
    QByteArray read(const QString& name) const
    {
        QFile input(file(name));
        // A missing file and an empty one both read as empty bytes, so tests that care about the
        // difference ask QFile::exists.
        return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
    }
    void write(const QString& name, const QByteArray& content) const
    {
        // The folder may not exist yet, as some tests write files before any persistence has been
        // created.
        QDir().mkpath(folder());
        QFile output(file(name));
        // A failure here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(output.open(QIODevice::WriteOnly | QIODevice::Truncate));
        output.write(content);
    }
    QString project() const { return home.filePath(u"project"_s); }

    velk::test::TempHome home;
};

TabCustomization named(const QString& title)
{
    // The tint is always set, so a comparison with this value also shows that more than the title
    // was stored.
    return {title, TabTint::mint, std::nullopt};
}

} // namespace

TEST_F(SessionPersistenceTest, EverythingComesBackAfterAFlush)
{
    QDir().mkpath(project());
    const BrowserRecord browser{QUuid::createUuid(), QUrl(u"https://example.com/a b"_s), u"Example"_s, u"Mine"_s,
                                std::nullopt, TabTint::coral};
    {
        SessionPersistence persistence(folder());
        persistence.setCustomization(named(u"api"_s), project());
        // The first folder is passed with a trailing slash and expected back without it. The
        // second tab has neither address nor number, which is what the check for "null" below
        // relies on.
        persistence.setOpenTabs({{project() + u"/"_s, QUrl(u"http://localhost:3000/"_s), 420.0}, {u"/tmp"_s, {}, {}}});
        persistence.setBrowserTabs({browser});
        persistence.flushNow();
    }
    const QJsonObject written = QJsonDocument::fromJson(read(u"open-tabs.json"_s)).object();
    EXPECT_EQ(written.value(u"version"_s).toInt(), 1);
    // Absent values must be left out of the file, not written as null.
    EXPECT_FALSE(read(u"open-tabs.json"_s).contains(u"null"_s.toLatin1()));

    // A second object on the same folder can only know what the first one put on disk.
    SessionPersistence reloaded(folder());
    EXPECT_EQ(reloaded.customization(project()), named(u"api"_s));
    ASSERT_EQ(reloaded.openTabs().size(), 2);
    EXPECT_EQ(reloaded.openTabs().at(0), (OpenTabRecord{project(), QUrl(u"http://localhost:3000/"_s), 420.0}));
    EXPECT_EQ(reloaded.browserTabs(), QList<BrowserRecord>{browser});
}

TEST_F(SessionPersistenceTest, FolderKeysAreCanonical)
{
    QDir().mkpath(project());
    QFile::link(project(), home.filePath(u"link"_s));
    SessionPersistence persistence(folder());
    persistence.setCustomization(named(u"x"_s), project());
    // The aliases cover a trailing slash, a doubled slash, a symbolic link and a `..` step. The
    // `sub` folder is never created, so the key must also come out right when part of the path
    // does not exist.
    for (const QString& alias : QStringList{project() + u"/"_s, project() + u"//"_s, home.filePath(u"link"_s),
                                 home.filePath(u"project/sub/.."_s)}) {
        SCOPED_TRACE(alias.toStdString());
        EXPECT_EQ(persistence.customization(alias), named(u"x"_s));
    }
    // Removing trailing slashes must stop at the root, which would otherwise become an empty key.
    EXPECT_EQ(SessionPersistence::canonicalFolderKey(u"/"_s), u"/"_s);
}

TEST_F(SessionPersistenceTest, EmptyCustomizationsAreRemovedButAnEmptyIconCounts)
{
    SessionPersistence persistence(folder());
    persistence.setCustomization(named(u"x"_s), project());
    // An empty title with no tint and no icon says nothing, so setting it deletes the stored
    // entry.
    persistence.setCustomization({u""_s, std::nullopt, std::nullopt}, project());
    EXPECT_EQ(persistence.customization(project()), std::nullopt);
    // An empty icon string is a value of its own, distinct from no icon, and must survive.
    const TabCustomization iconOnly{std::nullopt, std::nullopt, u""_s};
    persistence.setCustomization(iconOnly, project());
    EXPECT_EQ(persistence.customization(project()), iconOnly);
}

TEST_F(SessionPersistenceTest, ABurstOfChangesIsWrittenOnceWithTheLastState)
{
    SessionPersistence persistence(folder());
    for (int i = 0; i < 10; ++i)
        persistence.setCustomization(named(QString::number(i)), project());
    // Nothing is written while the burst goes on: the write waits for the event loop's timer.
    EXPECT_FALSE(QFile::exists(file(u"tab-customizations.json"_s)));
    // The file's first appearance is what ends the wait, so finding 9 in it shows that none of the
    // values 0 to 8 was written before.
    ASSERT_TRUE(velk::test::waitUntil([&] { return QFile::exists(file(u"tab-customizations.json"_s)); }));
    EXPECT_TRUE(read(u"tab-customizations.json"_s).contains("\"9\""));
}

TEST_F(SessionPersistenceTest, RestoreSettingOffKeepsTabFilesAlone)
{
    write(u"open-tabs.json"_s, R"({"version":1,"tabs":[{"cwd":"/tmp"}]})");
    SessionPersistence::restoreTabsOnLaunch();
    {
        SessionPersistence first(folder());
        // Switching the setting off deletes the saved tabs, and the choice outlives this object:
        // the second one below starts with it still off.
        first.setRestoreTabsOnLaunch(false);
    }
    EXPECT_FALSE(QFile::exists(file(u"open-tabs.json"_s)));

    // The file is put back by hand to show that, with the setting off, it is neither loaded nor
    // overwritten nor deleted.
    write(u"open-tabs.json"_s, R"({"version":1,"tabs":[{"cwd":"/tmp"}]})");
    SessionPersistence persistence(folder());
    EXPECT_TRUE(persistence.openTabs().isEmpty());
    persistence.setOpenTabs({{u"/var"_s, {}, {}}});
    // Customizations do not depend on the restore setting, so this change must reach the disk in
    // the same flush that leaves the tabs alone.
    persistence.setCustomization(named(u"kept"_s), project());
    persistence.flushNow();
    EXPECT_TRUE(persistence.openTabs().isEmpty());
    EXPECT_TRUE(read(u"open-tabs.json"_s).contains("/tmp"));
    EXPECT_TRUE(read(u"tab-customizations.json"_s).contains("kept"));

    persistence.setRestoreTabsOnLaunch(true);
    // Switching the setting on again must not itself replace the file with the empty list held in
    // memory.
    EXPECT_TRUE(read(u"open-tabs.json"_s).contains("/tmp"));
}

TEST_F(SessionPersistenceTest, DamagedFilesLoseNothingTheyStillHold)
{
    // A bad entry is skipped, its neighbours are kept.
    write(u"browser-tabs.json"_s,
          R"({"version":1,"tabs":[{"id":"6F2C1E3A-1111-4C3B-9E6A-000000000001","title":"ok"},)"
          R"({"id":"6F2C1E3A-1111-4C3B-9E6A-000000000002","title":"bad","tintColorID":"neon"},)"
          R"({"id":"6F2C1E3A-1111-4C3B-9E6A-000000000003"}]})");
    // A file that is not a session file at all is set aside before it could be overwritten.
    write(u"open-tabs.json"_s, "{\"tabs\":[{\"cwd\":\"/tmp\"}]}");
    // A file from a newer Velk is read for what this build understands, and never overwritten.
    const QByteArray newer = R"({"version":2,"byCwd":{"/tmp":{"customTitle":"future"}},"more":true})";
    write(u"tab-customizations.json"_s, newer);

    {
        SessionPersistence persistence(folder());
        // Of three entries only the first survives: the second names an unknown tint and the third
        // has no title.
        ASSERT_EQ(persistence.browserTabs().size(), 1);
        EXPECT_EQ(persistence.browserTabs().first().title, u"ok"_s);
        // The file is valid JSON but carries no version, which is enough to reject it, so its /tmp
        // tab is not loaded.
        EXPECT_TRUE(persistence.openTabs().isEmpty());
        EXPECT_EQ(persistence.customization(u"/tmp"_s), (TabCustomization{u"future"_s, std::nullopt, std::nullopt}));
        // Gives the flush a reason to write customizations; without a change, an untouched newer
        // file would prove nothing.
        persistence.setCustomization(named(u"now"_s), project());
        persistence.setOpenTabs({{u"/var"_s, {}, {}}});
        persistence.flushNow();
    }
    // The rejected file is kept byte for byte under a new name, which frees the original name for
    // the /var tab.
    EXPECT_EQ(read(u"open-tabs.json.corrupt"_s), "{\"tabs\":[{\"cwd\":\"/tmp\"}]}");
    EXPECT_TRUE(read(u"open-tabs.json"_s).contains("/var"));
    EXPECT_EQ(read(u"tab-customizations.json"_s), newer);
}

TEST_F(SessionPersistenceTest, ANewerFileThisBuildCannotReadIsLeftInPlace)
{
    // Here byCwd is a list where an object is expected. The higher version decides: the file
    // counts as newer, not as damaged, so it is neither renamed nor replaced.
    const QByteArray newer = R"({"version":3,"byCwd":["moved elsewhere"]})";
    write(u"tab-customizations.json"_s, newer);
    {
        SessionPersistence persistence(folder());
        persistence.setCustomization(named(u"now"_s), project());
        persistence.flushNow();
    }
    EXPECT_FALSE(QFile::exists(file(u"tab-customizations.json.corrupt"_s)));
    EXPECT_EQ(read(u"tab-customizations.json"_s), newer);
}

TEST_F(SessionPersistenceTest, EveryDamagedCopyIsKept)
{
    for (const QByteArray& damaged : {QByteArray("first"), QByteArray("second")}) {
        write(u"open-tabs.json"_s, damaged);
        // Creating and dropping the object is enough to set the damaged file aside. On the second
        // pass the .corrupt name is taken, so the copy gets the suffix .2 and the first one stays.
        SessionPersistence persistence(folder());
    }
    EXPECT_EQ(read(u"open-tabs.json.corrupt"_s), "first");
    EXPECT_EQ(read(u"open-tabs.json.corrupt.2"_s), "second");
}

TEST_F(SessionPersistenceTest, APendingChangeIsWrittenWhenThePersistenceGoes)
{
    {
        SessionPersistence persistence(folder());
        // No flush follows and no event loop runs, so only the destructor can write this change.
        persistence.setCustomization(named(u"late"_s), project());
    }
    EXPECT_TRUE(read(u"tab-customizations.json"_s).contains("late"));
}
