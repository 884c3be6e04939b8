/*
 * Runs Markdown source through the parser and the renderer and checks the resulting view tree:
 * ids, kinds, fonts, run styles, list markers and syntax colours. Many tests pick blocks by index
 * from one shared fixture, so adding or removing a block in its middle shifts the indexes and ids
 * they rely on. Smaller sources are rendered separately where a rule needs a case of its own. The
 * last test builds a node by hand to cover ids for nodes that have no place in a source.
 */
#include "StyledTextPrinters.h"

#include <VelkDocuments/MarkdownRenderer.h>

#include <gtest/gtest.h>

#include <cmark-gfm.h>

using namespace Qt::StringLiterals;

namespace velk::documents {
namespace {

using Kind = BlockView::Kind;

// The positions in the expected ids are counted from the first line of this string. The two spaces
// after "and hard" are significant: they make the hard line break, and an editor that trims
// trailing spaces would change both the text and the meaning of that paragraph.
const QByteArray fixture = R"(# Title with *emphasis*

Soft line
break and hard  
break with ***x*** and **a [link](https://example.com/a) inside**.

- one
- [ ] open task
- [x] done task
  1. nested

0. zero
1. [ ] one

| Left | Centre | Right |
| :--- | :----: | ----: |
| a | `code` | ~~gone~~ |

<div class="note">
<b>raw</b>
</div>

![alt text](picture.png) and [bad](http://[oops) and [doc](notes/other.md)

```Swift
func greet() { if true { } }
```

```json
{"key": 1}
```

> quoted

---
)";

// The parsed document is a temporary that ends with this statement, so the returned blocks must
// not point into it.
QList<MarkdownRenderer::Block> render(const QByteArray& markdown)
{
    return MarkdownRenderer::blocks(MarkdownDocument::parse(markdown));
}

// Rendered on first use and kept until the program ends, so the references handed out here and by
// fixtureBlock() stay valid across tests.
const QList<MarkdownRenderer::Block>& fixtureBlocks()
{
    static const QList<MarkdownRenderer::Block> blocks = render(fixture);
    return blocks;
}

const BlockView& fixtureBlock(qsizetype index)
{
    return fixtureBlocks().at(index).view;
}

TEST(MarkdownRenderer, FixtureGivesOneIdentifiedBlockPerTopLevelBlock)
{
    struct Expected {
        QString id;
        Kind kind;
        QString text;
    };
    // A soft break becomes a space and a hard break a newline, so the three source lines of the
    // first paragraph give two lines of text. Lists, the table and the quote have no text of their
    // own, because their content sits in children or rows.
    const Expected expected[] = {
        {u"1:1-1:23"_s, Kind::heading, u"Title with emphasis"_s},
        {u"3:1-5:66"_s, Kind::paragraph, u"Soft line break and hard\nbreak with x and a link inside."_s},
        {u"7:1-11:0"_s, Kind::bulletList, {}},
        {u"12:1-14:0"_s, Kind::orderedList, {}},
        {u"15:1-17:25"_s, Kind::table, {}},
        {u"19:1-21:6"_s, Kind::html, u"<div class=\"note\">\n<b>raw</b>\n</div>\n"_s},
        {u"23:1-23:74"_s, Kind::paragraph, u"alt text and bad and doc"_s},
        {u"25:1-27:3"_s, Kind::code, u"func greet() { if true { } }\n"_s},
        {u"29:1-31:3"_s, Kind::code, u"{\"key\": 1}\n"_s},
        {u"33:1-33:8"_s, Kind::quote, {}},
        {u"35:1-35:3"_s, Kind::rule, {}},
    };
    // cmark-gfm ends a list followed by a blank line at column 0 of the line after it.
    const QList<MarkdownRenderer::Block>& blocks = fixtureBlocks();
    // Fatal on a mismatch, because the loop uses the same index for both arrays.
    ASSERT_EQ(blocks.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blocks[i].id, expected[i].id);
        EXPECT_EQ(blocks[i].view.kind, expected[i].kind);
        EXPECT_EQ(plainText(blocks[i].view.text), expected[i].text);
    }
}

TEST(MarkdownRenderer, EmptyDocumentHasNoBlocks)
{
    // No source gives an empty list, not one blank paragraph.
    EXPECT_TRUE(render("").isEmpty());
}

TEST(MarkdownRenderer, HeadingSizesWeightsAndSpaceFollowTheLevel)
{
    struct Case {
        int level;
        int size;
        FontWeight weight;
        int above;
    };
    // Size falls with each level, but weight and space above change just once, between levels 2
    // and 3: from bold to semibold and from 14 to 8.
    const Case cases[] = {{1, 22, FontWeight::bold, 14},    {2, 18, FontWeight::bold, 14},
                          {3, 16, FontWeight::semibold, 8}, {4, 14, FontWeight::semibold, 8},
                          {5, 13, FontWeight::semibold, 8}, {6, 12, FontWeight::semibold, 8}};
    for (const Case& c : cases) {
        // Level 3, for example, gives "### Heading".
        const QList<MarkdownRenderer::Block> blocks = render(QByteArray(c.level, '#') + " Heading");
        ASSERT_EQ(blocks.size(), 1);
        const BlockView& view = blocks[0].view;
        EXPECT_EQ(view.font, (TextFont{.pointSize = c.size, .weight = c.weight})) << c.level;
        EXPECT_EQ(view.spaceAbove, c.above) << c.level;
        EXPECT_EQ(view.spaceBelow, 4);
        // The end column depends on the number of hash signs, 9 for level 1 and 14 for level 6, so
        // the fixed start is all that is compared.
        EXPECT_TRUE(blocks[0].id.startsWith(u"1:1-1:"_s));
    }
}

// Where styles are nested, the outer one decides the font and the inner one does not add to it.
// Colour, underline and target are separate from the font and survive.
TEST(MarkdownRenderer, OuterNodeSetsTheFontOfItsWholeRun)
{
    const StyledText& text = fixtureBlock(1).text;
    // ***x*** is emphasis around strong emphasis: italic, regular weight.
    EXPECT_EQ(runContaining(text, u"x"_s)->font, (TextFont{.pointSize = 13, .italic = true}));
    // A link inside strong emphasis keeps its colour, underline and target and turns semibold.
    const StyledRun link = *runContaining(text, u"link"_s);
    EXPECT_EQ(link.text, u"link"_s);
    EXPECT_EQ(link.font, (TextFont{.pointSize = 13, .weight = FontWeight::semibold}));
    EXPECT_EQ(link.color, ColorRole::attention);
    EXPECT_TRUE(link.underline);
    EXPECT_EQ(link.link, QUrl(u"https://example.com/a"_s));
    // Emphasis is 13 pt even inside a level-1 heading.
    EXPECT_EQ(runContaining(fixtureBlock(0).text, u"emphasis"_s)->font, (TextFont{.pointSize = 13, .italic = true}));
    // Plain heading text has no font of its own, which leaves it to the font of the block.
    EXPECT_EQ(runContaining(fixtureBlock(0).text, u"Title"_s)->font, std::nullopt);
}

TEST(MarkdownRenderer, LinksImagesAndBreaks)
{
    const StyledText& text = fixtureBlock(6).text;
    // An image shows its description, unstyled.
    ASSERT_TRUE(runContaining(text, u"alt text"_s));
    // Reading an empty optional is undefined behaviour, so the assertion above has to come first.
    const StyledRun image = *runContaining(text, u"alt text"_s);
    EXPECT_EQ(image.font, std::nullopt);
    EXPECT_TRUE(image.link.isEmpty());
    // A destination that is no URL: coloured and underlined, no target.
    const StyledRun bad = *runContaining(text, u"bad"_s);
    EXPECT_EQ(bad.color, ColorRole::attention);
    EXPECT_TRUE(bad.underline);
    EXPECT_TRUE(bad.link.isEmpty());
    // A relative destination is a target as written.
    EXPECT_EQ(runContaining(text, u"doc"_s)->link, QUrl(u"notes/other.md"_s));
}

TEST(MarkdownRenderer, InlineCodeAndStrikethroughInTableCells)
{
    const BlockView& table = fixtureBlock(4);
    EXPECT_EQ(table.columns, 3);
    EXPECT_EQ(table.accessibilityLabel, u"Table with 3 columns"_s);
    // The header counts as row 0 and the one body row as row 1; the line of dashes and colons
    // gives no row.
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(plainText(table.rows[0][1]), u"Centre"_s);
    // The code span fills its cell, so it is the first run there.
    const StyledRun code = table.rows[1][1].at(0);
    EXPECT_EQ(code.text, u"code"_s);
    EXPECT_EQ(code.font, (TextFont{.monospaced = true, .pointSize = 12}));
    EXPECT_EQ(code.background, (Fill{.role = ColorRole::controlBackground, .opacity = 0.6}));
    EXPECT_TRUE(table.rows[1][2].at(0).strikethrough);
}

TEST(MarkdownRenderer, ListMarkers)
{
    const BlockView& bullets = fixtureBlock(2);
    ASSERT_EQ(bullets.children.size(), 3u);
    EXPECT_EQ(bullets.children[0].marker, u"•"_s);
    EXPECT_EQ(bullets.children[1].marker, u"☐"_s);
    // U+FE0E asks for the text form of the checked box, so that it is not drawn as a colour emoji.
    EXPECT_EQ(bullets.children[2].marker, u"\u2611\uFE0E"_s);
    // The nested list is the last child of the task item.
    const BlockView& nested = bullets.children[2].children.back();
    EXPECT_EQ(nested.kind, Kind::orderedList);
    EXPECT_EQ(nested.children.at(0).marker, u"1."_s);

    // Ordered lists count from the source's first number, 0 included, and never show task boxes.
    const BlockView& ordered = fixtureBlock(3);
    ASSERT_EQ(ordered.children.size(), 2u);
    EXPECT_EQ(ordered.children[0].marker, u"0."_s);
    EXPECT_EQ(ordered.children[1].marker, u"1."_s);
    // The "[ ]" is taken out of the text even though the marker shows the number instead of a box.
    EXPECT_EQ(plainText(ordered.children[1].children.at(0).text), u"one"_s);

    // The first number sets the start and the rest are counted on from it, so the source's 9 comes
    // out as 3 + 2 = 5.
    const QList<MarkdownRenderer::Block> fromThree = render("3. a\n4. b\n9. c\n");
    QStringList markers;
    for (const BlockView& item : fromThree.at(0).view.children)
        markers.append(item.marker);
    EXPECT_EQ(markers, (QStringList{u"3."_s, u"4."_s, u"5."_s}));
}

TEST(MarkdownRenderer, CodeBlocksTakeTheWholeInfoStringAsLanguage)
{
    // The fence says "Swift"; the language is stored in lower case.
    EXPECT_EQ(fixtureBlock(7).language, u"swift"_s);
    EXPECT_EQ(runContaining(fixtureBlock(7).text, u"func"_s)->color, ColorRole::syntaxKeyword);
    EXPECT_EQ(runContaining(fixtureBlock(8).text, u"1"_s)->color, ColorRole::syntaxNumber);
    EXPECT_EQ(fixtureBlock(7).font, (TextFont{.monospaced = true, .pointSize = 12}));

    // The first block names a language that is unknown as a whole, "swift title=x", and the
    // indented second block names none. Both therefore come out as a single run in the primary
    // colour.
    const QList<MarkdownRenderer::Block> blocks = render("```swift title=x\nfunc f() {}\n```\n\n    func g() {}\n");
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].view.language, u"swift title=x"_s);
    for (const MarkdownRenderer::Block& block : blocks) {
        ASSERT_EQ(block.view.text.size(), 1);
        EXPECT_EQ(block.view.text[0].color, ColorRole::textPrimary);
    }
}

TEST(MarkdownRenderer, QuoteHoldsItsBlocks)
{
    // The quote is a container: its paragraph is a child block with its own text.
    const BlockView& quote = fixtureBlock(9);
    EXPECT_EQ(quote.spaceAbove, 4);
    ASSERT_EQ(quote.children.size(), 1u);
    EXPECT_EQ(plainText(quote.children[0].text), u"quoted"_s);
}

TEST(MarkdownRenderer, SmartPunctuation)
{
    // Straight quotes turn curly, two hyphens become an en dash and three dots one ellipsis. The
    // text gets shorter, so offsets in it do not match source columns.
    EXPECT_EQ(plainText(render("\"Quoted\" -- it's...").at(0).view.text), u"“Quoted” – it’s…"_s);
}

TEST(MarkdownRenderer, NodeWithoutSourcePositionGetsASyntheticIdStableWithinTheRun)
{
    // A node made through the API has no source position, so the usual range id would be the same
    // for every such node.
    cmark_node* paragraph = cmark_node_new(CMARK_NODE_PARAGRAPH);
    cmark_node* text = cmark_node_new(CMARK_NODE_TEXT);
    cmark_node_set_literal(text, "made, not parsed");
    // The paragraph takes over the text node here, so freeing the paragraph at the end releases
    // both.
    cmark_node_append_child(paragraph, text);
    const QString id = MarkdownRenderer::blockID(paragraph);
    EXPECT_TRUE(id.startsWith(u"synthetic-"_s)) << id.toStdString();
    // Asked again while the node is still alive, because the same node must keep its id.
    EXPECT_EQ(MarkdownRenderer::blockID(paragraph), id);
    cmark_node_free(paragraph);
}

} // namespace
} // namespace velk::documents
