/*
 * Writes credential files into a temporary home folder and checks what YarrowCLIAuth::load makes
 * of them. A reading is all or nothing: either a token with an optional base comes back, or
 * nothing does, whatever the reason. The path is asked from filePath() while the temporary home is
 * in force, so the tests work inside that folder.
 */
#include "Printers.h"

#include <VelkYarrow/YarrowCLIAuth.h>

#include <support/TempHome.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace velk::yarrow;

namespace {

class YarrowCLIAuthTest : public ::testing::Test {
protected:
    // QFile doesn't create parent folders, so without this the open in write() would fail.
    void SetUp() override { QDir(home.path()).mkpath(u".yarrow"_s); }

    // Replaces the whole file. The QFile closes when it goes out of scope, so the bytes are on
    // disk before the caller goes on to load().
    void write(const QByteArray& contents)
    {
        QFile file(YarrowCLIAuth::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

    velk::test::TempHome home;
};

TEST_F(YarrowCLIAuthTest, TheFileLivesInTheCurrentHomeFolder)
{
    EXPECT_EQ(YarrowCLIAuth::filePath(), home.path() + u"/.yarrow/auth.json"_s);
}

TEST_F(YarrowCLIAuthTest, ReadsTheTokenAndBaseExactlyAsWritten)
{
    // The token must be a non-empty string and is not trimmed. The base may be absent or null,
    // which both read as unset, while an empty one stays an empty string. A base of another type
    // costs the caller the token as well.
    const struct {
        const char* name;
        QByteArray contents;
        std::optional<YarrowCLIAuth> expected;
    } cases[] = {
        {"token and base", R"({"token":"t1","api_base":"https://yarrow.example/api"})",
         YarrowCLIAuth{u"t1"_s, u"https://yarrow.example/api"_s}},
        {"token only", R"({"token":"t1"})", YarrowCLIAuth{u"t1"_s, std::nullopt}},
        {"null base", R"({"token":"t1","api_base":null})", YarrowCLIAuth{u"t1"_s, std::nullopt}},
        {"empty base is kept", R"({"token":"t1","api_base":""})", YarrowCLIAuth{u"t1"_s, u""_s}},
        {"extra keys", R"({"token":"t1","user":{"id":1},"expires":3})", YarrowCLIAuth{u"t1"_s, std::nullopt}},
        {"trailing newline kept", "{\"token\":\"t1\\n\"}", YarrowCLIAuth{u"t1\n"_s, std::nullopt}},
        {"white space kept", R"({"token":"  t1 "})", YarrowCLIAuth{u"  t1 "_s, std::nullopt}},
        {"empty token", R"({"token":"","api_base":"https://x"})", std::nullopt},
        {"null token", R"({"token":null,"api_base":"https://x"})", std::nullopt},
        {"no token", R"({"api_base":"https://x"})", std::nullopt},
        {"numeric token", R"({"token":42})", std::nullopt},
        {"numeric base", R"({"token":"t1","api_base":5})", std::nullopt},
        {"array", R"(["t1"])", std::nullopt},
        {"not JSON", "token=t1", std::nullopt},
        {"empty file", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.contents);
        EXPECT_EQ(YarrowCLIAuth::load(YarrowCLIAuth::filePath()), c.expected);
    }
}

TEST_F(YarrowCLIAuthTest, ReadsAfreshOnEveryCall)
{
    write(R"({"token":"first"})");
    EXPECT_EQ(YarrowCLIAuth::load(YarrowCLIAuth::filePath())->token, u"first"_s);
    // The second write goes to the same path, so a result kept from the first load would show up
    // here as "first".
    write(R"({"token":"second"})");
    EXPECT_EQ(YarrowCLIAuth::load(YarrowCLIAuth::filePath())->token, u"second"_s);
    QFile::remove(YarrowCLIAuth::filePath());
    EXPECT_FALSE(YarrowCLIAuth::load(YarrowCLIAuth::filePath()).has_value());
}

TEST_F(YarrowCLIAuthTest, GivesNoReadingForWhatIsNotASmallRegularFile)
{
    const QString path = YarrowCLIAuth::filePath();
    EXPECT_FALSE(YarrowCLIAuth::load(home.filePath(u"nowhere/.yarrow/auth.json"_s)).has_value());

    // A FIFO with no writer would block a plain open() for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_FALSE(YarrowCLIAuth::load(path).has_value());
    // The path has to be free again before a folder can take its place.
    QFile::remove(path);

    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(YarrowCLIAuth::load(path).has_value());
    QDir().rmdir(path);

    // Well-formed JSON with a good token, so size is the only ground for refusal: 1,048,576 pad
    // bytes and 23 around them make 1,048,599.
    write("{\"token\":\"t1\",\"pad\":\"" + QByteArray(1 << 20, 'x') + "\"}");
    EXPECT_FALSE(YarrowCLIAuth::load(path).has_value());

    // A link to a regular file is followed.
    QFile target(home.filePath(u"real.json"_s));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(R"({"token":"linked"})");
    // Closing flushes the buffered text; until then the link could lead to an empty file.
    target.close();
    // QFile::link fails when the link's name is already taken, here by the oversized file.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(target.fileName(), path));
    EXPECT_EQ(YarrowCLIAuth::load(path)->token, u"linked"_s);
}

} // namespace
