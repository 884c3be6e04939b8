/*
 * Checks how parts of rich text become styled runs and how their references become chips.
 * composeRichText() and referenceChips() take the same list of parts, and a chip's part index ties
 * it back to the part it came from. The chip functions then choose text, symbol, help and address
 * from a single reference. Two small helpers build the inputs in memory.
 */
#include "StyledTextPrinters.h"

#include <VelkDocuments/RichTextComposition.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk::documents {
namespace {

using yarrow::RichTextPart;
using yarrow::YarrowReference;

// Leaving out the status means no prefix run at all, which differs from an unknown status: that
// one still adds a space.
RichTextPart part(const QString& text, bool bold = false, std::optional<QString> status = std::nullopt)
{
    RichTextPart result;
    result.text = text;
    result.bold = bold;
    result.status = std::move(status);
    return result;
}

TEST(RichTextComposition, RunsJoinWithoutAddedSpacesAndOnlyBoldRunsAreBold)
{
    // The spaces between words belong to the parts themselves, "Shipped " and " today.", so
    // joining must neither add nor trim any.
    const StyledText text = composeRichText({part(u"Shipped "_s), part(u"the parser"_s, true), part(u" today."_s)});
    ASSERT_EQ(text.size(), 3);
    EXPECT_EQ(plainText(text), u"Shipped the parser today."_s);
    EXPECT_FALSE(text[0].bold);
    EXPECT_TRUE(text[1].bold);
    EXPECT_FALSE(text[2].bold);
    EXPECT_TRUE(composeRichText({}).isEmpty());
}

TEST(RichTextComposition, StatusPutsADotAndASpaceBeforeTheRunNeverBold)
{
    // Status names are compared with their case. "Healthy" and unlisted names lose the dot but
    // keep the space.
    const std::pair<QString, QString> cases[] = {
        {u"healthy"_s, u"\U0001F7E2 "_s}, {u"at-risk"_s, u"\U0001F7E1 "_s}, {u"blocked"_s, u"\U0001F534 "_s},
        {u"Healthy"_s, u" "_s},           {u"unknown"_s, u" "_s},
    };
    for (const auto& [status, prefix] : cases) {
        const StyledText text = composeRichText({part(u"API"_s, true, status)});
        // One bold part gives two runs, so the prefix can stay regular while the text is bold.
        ASSERT_EQ(text.size(), 2) << status.toStdString();
        EXPECT_EQ(text[0].text, prefix);
        EXPECT_FALSE(text[0].bold);
        EXPECT_EQ(text[1].text, u"API"_s);
        EXPECT_TRUE(text[1].bold);
    }
}

YarrowReference reference(const QString& type)
{
    YarrowReference result;
    result.type = type;
    return result;
}

TEST(RichTextComposition, ChipsFollowRunOrderThenReferenceOrder)
{
    RichTextPart first = part(u"a"_s);
    first.references = QList<YarrowReference>{reference(u"pr"_s), reference(u"branch"_s)};
    RichTextPart second = part(u"b"_s);
    RichTextPart third = part(u"c"_s);
    third.references = QList<YarrowReference>{reference(u"linear"_s)};
    // The second part has no references and gives no chip, but it still counts, so the last chip
    // belongs to part 2. Its offset is also 2 although it is the first reference of its part:
    // offsets run on through the whole list, after the two chips of part 0.
    const QList<ReferenceChip> chips = referenceChips({first, second, third});
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0].part, 0);
    EXPECT_EQ(chips[1].ref.type, u"branch"_s);
    EXPECT_EQ(chips[2].part, 2);
    EXPECT_EQ(chips[2].offset, 2);
    EXPECT_TRUE(referenceChips({second}).isEmpty());
}

TEST(RichTextComposition, ChipTextIconAndHelp)
{
    YarrowReference pr = reference(u"pr"_s);
    pr.title = u"Fix the parser"_s;
    pr.value = u"#12"_s;
    EXPECT_EQ(chipText(pr), u"Fix the parser"_s);
    EXPECT_EQ(chipSymbol(pr), u"arrow.triangle.pull"_s);
    EXPECT_EQ(chipHelp(pr), u"Fix the parser"_s);
    // A label now takes over from the title as chip text, and a detail takes over from it as help.
    pr.label = u"PR 12"_s;
    pr.detail = u"Opened by someone"_s;
    EXPECT_EQ(chipText(pr), u"PR 12"_s);
    EXPECT_EQ(chipHelp(pr), u"Opened by someone"_s);

    // With neither label nor title, the type itself is shown; a type without a symbol of its own
    // gets the link symbol.
    const YarrowReference other = reference(u"doc"_s);
    EXPECT_EQ(chipText(other), u"doc"_s);
    EXPECT_EQ(chipSymbol(other), u"link"_s);
    EXPECT_EQ(chipSymbol(reference(u"branch"_s)), u"arrow.triangle.branch"_s);
    EXPECT_EQ(chipSymbol(reference(u"linear"_s)), u"smallcircle.filled.circle"_s);
    EXPECT_EQ(chipSymbol(reference(u"PR"_s)), u"link"_s);
}

TEST(RichTextComposition, OnlyWebAddressesOpen)
{
    // The scheme is matched without regard to case. "example.com" has no scheme, so it does not
    // open, and neither does an address that cannot be parsed.
    const std::pair<std::optional<QString>, bool> cases[] = {
        {u"HTTPS://example.com/pr/1"_s, true}, {u"http://example.com"_s, true},
        {u"file:///etc/passwd"_s, false},      {u"javascript:alert(1)"_s, false},
        {u"example.com"_s, false},             {u"http://[oops"_s, false},
        {std::nullopt, false},
    };
    for (const auto& [url, opens] : cases) {
        YarrowReference link = reference(u"link"_s);
        link.url = url;
        EXPECT_EQ(referenceURLToOpen(link).has_value(), opens) << url.value_or(u"(none)"_s).toStdString();
    }
}

} // namespace
} // namespace velk::documents
