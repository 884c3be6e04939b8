/*
 * Pins down the JSON text in which a dragged tab's window and session ids travel: the exact bytes
 * encode() gives, the variations decode() accepts, and the inputs it answers with nullopt. The
 * expected text is spelled out by hand, so a format change made in both functions alike still
 * fails here.
 */
#include <Velk/Sidebar/TabDragPayload.h>

#include <gtest/gtest.h>

using namespace velk;

namespace {

const QUuid window = QUuid::fromString(QStringLiteral("6f1c2b3a-4d5e-4f60-8a9b-0c1d2e3f4a5b"));
const QUuid session = QUuid::fromString(QStringLiteral("a0b1c2d3-e4f5-4a6b-9c8d-7e6f5a4b3c2d"));

} // namespace

TEST(TabDragPayload, WritesTheWindowFirstWithUpperCaseUuidsAndNoWhitespace)
{
    EXPECT_EQ(TabDragPayload({WindowID{window}, session}).encode(),
              QByteArray(R"({"sourceWindowID":{"value":"6F1C2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B"},)"
                         R"("sessionID":"A0B1C2D3-E4F5-4A6B-9C8D-7E6F5A4B3C2D"})"));
}

TEST(TabDragPayload, ReadsAnyMemberOrderAndIgnoresOtherMembers)
{
    const TabDragPayload expected{WindowID{window}, session};
    EXPECT_EQ(TabDragPayload::decode(expected.encode()), expected);
    // The session id is in lower case here, so reading does not depend on the upper case that
    // encode() writes.
    EXPECT_EQ(TabDragPayload::decode(R"({"sessionID":"a0b1c2d3-e4f5-4a6b-9c8d-7e6f5a4b3c2d","extra":[1],)"
                                     R"("sourceWindowID":{"value":"6F1C2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B","x":2}})"),
              expected);
}

TEST(TabDragPayload, RefusesWhatItDidNotWrite)
{
    // The entries are a bare string for the window, no session, a number for it, text that is no
    // UUID, a cut-off window id, an array at the top, and no bytes.
    for (const char* bytes : {
             R"({"sourceWindowID":"6F1C2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B","sessionID":"A0B1C2D3-E4F5-4A6B-9C8D-7E6F5A4B3C2D"})",
             R"({"sourceWindowID":{"value":"6F1C2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B"}})",
             R"({"sourceWindowID":{"value":"6F1C2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B"},"sessionID":7})",
             R"({"sourceWindowID":{"value":"6F1C2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B"},"sessionID":"not-a-uuid"})",
             R"({"sourceWindowID":{"value":"6F1C2B3A"},"sessionID":"A0B1C2D3-E4F5-4A6B-9C8D-7E6F5A4B3C2D"})",
             R"(["A0B1C2D3-E4F5-4A6B-9C8D-7E6F5A4B3C2D"])",
             "",
         }) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(TabDragPayload::decode(bytes), std::nullopt);
    }
}
