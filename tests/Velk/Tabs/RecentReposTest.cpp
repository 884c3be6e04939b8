// Recent repositories decoded from Claude Code's project folders in a temporary home, with real
// folders and modification dates.
#include <Velk/Tabs/RecentRepos.h>
#include <Velk/Tabs/RecentReposCache.h>

#include <support/TempHome.h>
#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The project folder name Claude Code gives a path.
QString encoded(const QString& path)
{
    // Hyphens already in the path stay as they are, so /a/my-app and /a/my/app both become
    // -a-my-app. The name alone can't tell them apart, which is why decoding has to try several
    // readings against the disk.
    return QString(path).replace(u'/', u'-');
}

// Tests using this fixture need real folders: a project name shows up in the list only if some
// reading of it exists in the temporary home.
class RecentReposInHome : public ::testing::Test {
protected:
    QString projects() const { return home.filePath(u".claude/projects"_s); }
    QString repo(const QString& relative)
    {
        const QString path = home.filePath(relative);
        // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros can't be used in a function
        // that returns a value.
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // A project folder named `name`, last modified `secondsAgo` seconds before a fixed moment.
    void project(const QString& name, int secondsAgo)
    {
        const QString folder = projects() + u'/' + name;
        ASSERT_TRUE(QDir().mkpath(folder));
        // A larger secondsAgo means an older folder. Setting the date explicitly keeps the order
        // independent of how fast the test creates its folders.
        const timespec when{1'700'000'000 - secondsAgo, 0};
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
    }

    test::TempHome home;
};

TEST(RecentRepos, ReadingsWithTheMostSlashesAreTriedFirst)
{
    // Four parts have three gaps, each a slash or a hyphen, so refusing every path brings out all
    // 2^3 = 8 readings. Among readings with equally many slashes, the one with its hyphen furthest
    // right comes first.
    QStringList tried;
    const auto none = RecentRepos::decodeProjectFolderName(u"-Users-me-my-app"_s, [&](const QString& path) {
        tried.append(path);
        return false;
    });
    EXPECT_EQ(none, std::nullopt);
    EXPECT_EQ(tried, (QStringList{u"/Users/me/my/app"_s, u"/Users/me/my-app"_s, u"/Users/me-my/app"_s,
                                  u"/Users-me/my/app"_s, u"/Users/me-my-app"_s, u"/Users-me/my-app"_s,
                                  u"/Users-me-my/app"_s, u"/Users-me-my-app"_s}));

    const auto found = RecentRepos::decodeProjectFolderName(
        u"-Users-me-my-app"_s, [](const QString& path) { return path == u"/Users/me/my-app"_s; });
    EXPECT_EQ(found, u"/Users/me/my-app"_s);
}

TEST(RecentRepos, NamesOfMoreThanSixteenPartsAreNotDecoded)
{
    // Sixteen parts leave 15 gaps and so 2^15 = 32768 readings. One part more would double that,
    // and the name is given up without a single check.
    const struct {
        int parts;
        qsizetype checks;
    } cases[] = {{16, qsizetype(1) << 15}, {17, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parts);
        QStringList parts;
        for (int part = 0; part < c.parts; ++part)
            parts.append(u"p"_s + QString::number(part));
        qsizetype checks = 0;
        const auto decoded = RecentRepos::decodeProjectFolderName(u'-' + parts.join(u'-'), [&](const QString& path) {
            ++checks;
            // Accepts just the reading with hyphens in all gaps, which comes last, so the count
            // covers the whole search.
            return path == u'/' + parts.join(u'-');
        });
        EXPECT_EQ(checks, c.checks);
        EXPECT_EQ(decoded.has_value(), c.parts <= RecentRepos::maxParts);
    }
}

TEST(RecentRepos, DoubleHyphensGiveAnEmptySegment)
{
    QStringList tried;
    // The parts are "a", an empty one and "b", and the empty part keeps its place in every
    // reading.
    RecentRepos::decodeProjectFolderName(u"-a--b"_s, [&](const QString& path) {
        tried.append(path);
        return false;
    });
    EXPECT_EQ(tried.first(), u"/a//b"_s);
    EXPECT_EQ(tried.last(), u"/a--b"_s);
}

TEST_F(RecentReposInHome, NewestFirstWithMergedDuplicatesAndTheRootFolder)
{
    const QString older = repo(u"work/my-app"_s);
    const QString newer = repo(u"src/tool"_s);
    project(encoded(older), 300);
    project(encoded(newer), 100);
    // Without its leading "-" the name decodes to the same folder; the newer date wins.
    project(encoded(older).mid(1), 50);
    project(u"-"_s, 200);
    // Neither a plain file nor a name that decodes to nothing shows.
    QFile file(projects() + u'/' + encoded(repo(u"file-here"_s)) + u"x"_s);
    // Opening the file needs the projects folder, which the project() calls above have created.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Newest of them all, so it would lead the list if missing folders were let through.
    project(encoded(home.filePath(u"gone/away"_s)), 10);

    // By age the order is my-app at 50 seconds, tool at 100 and the root at 200; the 300-second
    // entry for my-app is merged away.
    const QList<RecentRepos::Entry> entries = RecentRepos::load(projects(), 8);
    EXPECT_EQ(entries, (QList<RecentRepos::Entry>{
                           {older, u"my-app"_s}, {newer, u"tool"_s}, {u"/"_s, u"/"_s}}));
}

TEST_F(RecentReposInHome, OnlyTheNewestUpToTheLimit)
{
    QList<RecentRepos::Entry> expected;
    // Each repository is ten seconds older than the one before, so the expected list is already
    // newest first and the limit of 8 cuts off repo8.
    for (int index = 0; index < 9; ++index) {
        const QString path = repo(u"r/repo"_s + QString::number(index));
        project(encoded(path), index * 10);
        expected.append({path, u"repo"_s + QString::number(index)});
    }
    EXPECT_EQ(RecentRepos::load(projects(), 8), expected.first(8));
    EXPECT_TRUE(RecentRepos::load(projects(), 0).isEmpty());
    EXPECT_TRUE(RecentRepos::load(home.filePath(u"missing"_s), 8).isEmpty());
}

TEST_F(RecentReposInHome, TheCacheLoadsTheHomeFoldersProjectsOffTheGuiThread)
{
    const QString path = repo(u"work/app"_s);
    project(encoded(path), 1);
    RecentReposCache cache;
    EXPECT_TRUE(cache.entries().isEmpty());
    cache.reload();
    // The wait relies on isLoading() being true as soon as reload() returns; otherwise it would
    // end at once and the entries would be compared too early.
    ASSERT_TRUE(test::waitUntil([&] { return !cache.isLoading(); }));
    EXPECT_EQ(cache.entries(), (QList<RecentRepos::Entry>{{path, u"app"_s}}));
}

} // namespace
} // namespace velk
