#include <Velk/Sessions/FolderPresence.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::FolderPresence;

// Only what is not there is missing; a file where a folder was, or anything that cannot be entered, stays.
TEST(FolderPresence, OnlyAPathThatLeadsNowhereIsMissing)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(u"folder"_s));
    QFile file(root.filePath(u"file"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const std::pair<QString, FolderPresence> cases[] = {
        {root.filePath(u"folder"_s), FolderPresence::enterable},
        {u"/"_s, FolderPresence::enterable},
        {root.filePath(u"gone"_s), FolderPresence::missing},
        {root.filePath(u"gone/below"_s), FolderPresence::missing},
        {root.filePath(u"file/below"_s), FolderPresence::missing},
        {root.filePath(u"file"_s), FolderPresence::unusable},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(velk::lookAtFolder(path), expected);
    }
}
