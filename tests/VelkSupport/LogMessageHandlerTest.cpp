/*
 * Checks the prefix logTagForCategory gives a category: "velk.sessions" and "yarrow.client" get
 * one, while "velk.cloudsync", "default" and null get an empty string.
 */
#include <VelkSupport/LogMessageHandler.h>

#include <gtest/gtest.h>

using velk::logTagForCategory;

TEST(LogMessageHandler, TagsFollowTheCategoryFamily)
{
    EXPECT_EQ(logTagForCategory("velk.sessions"), QStringLiteral("[Velk] "));
    EXPECT_EQ(logTagForCategory("yarrow.client"), QStringLiteral("[Yarrow] "));
    EXPECT_EQ(logTagForCategory("velk.cloudsync"), QString());
    EXPECT_EQ(logTagForCategory("default"), QString());
    EXPECT_EQ(logTagForCategory(nullptr), QString());
}
