/*
 * Checks the reading of the spec list and of a single spec. Ids and titles are required in both
 * and fail the whole decode when they are missing or malformed, while optional members of a row
 * fall back to unset. A single spec must also carry its content, directly in the top-level object.
 */
#include "Printers.h"

#include <VelkYarrow/YarrowDecoder.h>
#include <VelkYarrow/YarrowSpecRecords.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::yarrow;

namespace {

const YarrowDecoder& decoder()
{
    return YarrowDecoder::shared();
}

TEST(YarrowSpecList, RowsNeedAUuidAndATitle)
{
    const auto list = decoder().decode<YarrowSpecList>(
        R"({"specs":[{"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","title":"Login","repo":null,"updated_at":null,"created_at":null},
                     {"id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","title":"Login","repo":"velk/app",
                      "updated_at":"2025-03-10","created_at":1741600000}]})");
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->specs.size(), 2);
    // The ids differ only in letter case, and they compare equal because they are held as UUIDs
    // and not as text.
    EXPECT_EQ(list->specs[0].id, list->specs[1].id);
    EXPECT_FALSE(list->specs[0].repo || list->specs[0].updatedAt || list->specs[0].createdAt);
    // A date without a time and a numeric timestamp leave the dates unset and the row intact. Pins
    // are stricter: there a bad pinned_at is an error.
    EXPECT_FALSE(list->specs[1].updatedAt || list->specs[1].createdAt);
    EXPECT_TRUE(decoder().decode<YarrowSpecList>(R"({"specs":[]})")->specs.isEmpty());

    // A single bad row fails the list, so no shortened list is returned.
    for (const QByteArray& bad : {QByteArray(R"({"specs":[{"id":"7c9e6679","title":"t"}]})"),
                                  QByteArray(R"({"specs":[{"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7"}]})"),
                                  QByteArray(R"({"specs":[{"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","title":3}]})"),
                                  QByteArray(R"({})")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(decoder().decode<YarrowSpecList>(bad).has_value());
    }
}

TEST(YarrowSpec, IsTheTopLevelObjectWithItsContent)
{
    const auto spec = decoder().decode<YarrowSpec>(
        R"({"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","title":"Login","content":"","updated_at":"2025-03-10T08:00:00Z"})");
    ASSERT_TRUE(spec.has_value());
    // Empty content is valid, whereas a missing "content" fails below.
    EXPECT_EQ(spec->content, u""_s);
    EXPECT_TRUE(spec->updatedAt.has_value());
    const auto markdown = decoder().decode<YarrowSpec>(
        R"({"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","title":"Login","content":"# Login\n\n- [ ] OAuth\r\n"})");
    ASSERT_TRUE(markdown.has_value());
    // Line endings are kept exactly, including the \r\n after the last item.
    EXPECT_EQ(markdown->content, u"# Login\n\n- [ ] OAuth\r\n"_s);

    EXPECT_FALSE(decoder().decode<YarrowSpec>(R"({"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","title":"Login"})").has_value());
    // A spec wrapped in a "spec" member is not unwrapped: the outer object has no id, title or
    // content of its own.
    EXPECT_FALSE(decoder()
                     .decode<YarrowSpec>(
                         R"({"spec":{"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","title":"Login","content":""}})")
                     .has_value());
}

} // namespace
