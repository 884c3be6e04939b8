/*
 * Fixes the list of tab tints, their order, and their stored and displayed names. The first test
 * walks allTabTints beside a table of expected names and converts each tint to text and JSON and
 * back. The second feeds in near misses and values of other types, which must be refused.
 */
#include "Printers.h"

#include <VelkSync/TabTint.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::sync;

TEST(TabTint, CasesRawValuesAndDisplayNamesInPickerOrder)
{
    const std::pair<QString, QString> expected[] = {
        {u"slate"_s, u"Slate"_s}, {u"aqua"_s, u"Aqua"_s}, {u"mint"_s, u"Mint"_s}, {u"citrus"_s, u"Citrus"_s},
        {u"amber"_s, u"Amber"_s}, {u"coral"_s, u"Coral"_s}, {u"rose"_s, u"Rose"_s}, {u"lilac"_s, u"Lilac"_s},
    };
    // Has to stop on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(allTabTints.size(), std::size(expected));
    for (std::size_t i = 0; i < allTabTints.size(); ++i) {
        EXPECT_EQ(toString(allTabTints[i]), expected[i].first);
        EXPECT_EQ(displayName(allTabTints[i]), expected[i].second);
        EXPECT_EQ(tabTintFromString(expected[i].first), allTabTints[i]);
        EXPECT_EQ(tabTintFromJson(toJson(allTabTints[i])), allTabTints[i]);
    }
}

TEST(TabTint, OnlyTheExactRawValueMatches)
{
    // Case and surrounding spaces count, so neither is normalised before the lookup.
    for (const char16_t* text : {u"Slate", u"SLATE", u" slate", u"slate ", u"teal", u""}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_EQ(tabTintFromString(text), std::nullopt);
        const auto decoded = tabTintFromJson(QJsonValue(QString::fromUtf16(text)));
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error().kind, DecodeError::Kind::dataCorrupted);
    }
    for (const QJsonValue& value : {QJsonValue(), QJsonValue(3), QJsonValue(true)}) {
        const auto decoded = tabTintFromJson(value);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error().kind, DecodeError::Kind::typeMismatch);
    }
}
