/*
 * Turns a cmark node tree into block views by walking it twice over: render() picks a builder for
 * each block node, and appendInline() flattens the inline nodes below it into styled runs. Lists
 * and quotes call render() again for their children, so nesting in the source becomes nesting in
 * the views. Inline nesting is instead carried down as a chain of enclosing nodes and applied to
 * each leaf. blocks() is the entry for a whole document and gives each top-level view an ID taken
 * from its source position.
 */
#include "MarkdownRenderer.h"

#include "TreeSitterHighlighter.h"

#include <QHash>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <array>
#include <cstring>

namespace velk::documents {
namespace {

using namespace Qt::StringLiterals;

constexpr int bodySize = 13;
constexpr int codeSize = 12;

struct HeadingStyle {
    int pointSize;
    FontWeight weight;
    int spaceAbove;
};

// Level 2 gives 18 points, bold, with 14 above; level 4 gives 14 points, semibold, with 8 above.
// Level 6, or a level outside the table, gets 12 points, so the index stays within the five sizes.
HeadingStyle headingStyle(int level)
{
    static constexpr std::array sizes{22, 18, 16, 14, 13};
    return HeadingStyle{.pointSize = level >= 1 && level <= 5 ? sizes[size_t(level - 1)] : 12,
                        .weight = level < 3 ? FontWeight::bold : FontWeight::semibold,
                        .spaceAbove = level < 3 ? 14 : 8};
}

// cmark returns null for a string that a node does not have; that becomes an empty string here.
QString text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// Extension node types get their numbers when the extension is registered, so they are not
// constants a switch could use. The type name is compared instead.
bool hasTypeString(cmark_node* node, const char* name)
{
    const char* type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

// Task items carry the task-list extension's own type name.
bool isTaskItem(cmark_node* node)
{
    return hasTypeString(node, "tasklist");
}

bool isListItem(cmark_node* node)
{
    return cmark_node_get_type(node) == CMARK_NODE_ITEM || isTaskItem(node);
}

// A node that sets attributes over the whole run of its children (emphasis, strong emphasis,
// strikethrough, a link), with the one around it. Attributes are applied from the innermost node
// outwards, so the outer node's win.
struct Enclosing {
    // Points into the stack frame of the appendInline() call one level up, so a chain is valid
    // only during that recursion and must not be stored.
    const Enclosing* outer = nullptr;
    cmark_node* node = nullptr;
    QUrl link;
};

// Walks from the innermost node outwards and replaces the font as a whole. For strong text inside
// emphasis, the strong step sets a semibold font and the emphasis step then puts the italic one in
// its place. Link colour, underline and strikethrough are separate fields, so they add to
// whichever font is left.
void applyEnclosing(StyledRun& run, const Enclosing* enclosing)
{
    for (; enclosing; enclosing = enclosing->outer) {
        switch (cmark_node_get_type(enclosing->node)) {
        case CMARK_NODE_EMPH:
            run.font = TextFont{.pointSize = bodySize, .italic = true};
            break;
        case CMARK_NODE_STRONG:
            run.font = TextFont{.pointSize = bodySize, .weight = FontWeight::semibold};
            break;
        case CMARK_NODE_LINK:
            run.color = ColorRole::attention;
            run.underline = true;
            run.link = enclosing->link;
            break;
        default: // strikethrough, the only other kind in the chain
            run.strikethrough = true;
            break;
        }
    }
}

// Goes through appendRun(), so an empty text gives no runs at all rather than one empty run.
StyledText single(StyledRun run)
{
    StyledText runs;
    appendRun(runs, std::move(run));
    return runs;
}

// The link target of a destination, or an empty URL when it is none or does not parse.
QUrl linkTarget(cmark_node* node)
{
    const QString destination = text(cmark_node_get_url(node));
    if (destination.isEmpty())
        return {};
    // Strict mode refuses a malformed address instead of repairing it. The link's text is then
    // still coloured and underlined, but its runs carry an empty target, which links() does not
    // report.
    const QUrl url(destination, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

// Appends the runs of an inline node; `enclosing` is the chain of nodes around it that style their
// whole run, innermost first (none at the top of a block).
void appendInline(StyledText& runs, cmark_node* node, const Enclosing* enclosing)
{
    StyledRun leaf;
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_TEXT:
        leaf.text = text(cmark_node_get_literal(node));
        break;
    case CMARK_NODE_CODE:
        leaf = StyledRun{.text = text(cmark_node_get_literal(node)),
                         .font = TextFont{.monospaced = true, .pointSize = codeSize},
                         .background = Fill{.role = ColorRole::controlBackground, .opacity = 0.6}};
        break;
    case CMARK_NODE_SOFTBREAK:
        // A plain line ending inside a paragraph is only a space; a hard break, below, keeps its
        // new line.
        leaf.text = u" "_s;
        break;
    case CMARK_NODE_LINEBREAK:
        leaf.text = u"\n"_s;
        break;
    case CMARK_NODE_HTML_INLINE:
        leaf = StyledRun{.text = text(cmark_node_get_literal(node)),
                         .font = TextFont{.monospaced = true, .pointSize = codeSize},
                         .color = ColorRole::textSecondary};
        break;
    default: {
        // Emphasis, strong emphasis, links and strikethrough style their children's runs; any other
        // kind (an image among them) passes its children's runs on unchanged.
        const cmark_node_type type = cmark_node_get_type(node);
        const bool styles = type == CMARK_NODE_EMPH || type == CMARK_NODE_STRONG || type == CMARK_NODE_LINK
            || hasTypeString(node, "strikethrough");
        // The target is parsed once here and copied to each leaf below the link.
        const Enclosing inner{.outer = enclosing, .node = node, .link = type == CMARK_NODE_LINK ? linkTarget(node) : QUrl()};
        // A node that does not style is left out of the chain by passing `enclosing` on. This
        // keeps the chain to the four styling kinds, which the default case of applyEnclosing()
        // relies on to mean strikethrough.
        for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child))
            appendInline(runs, child, styles ? &inner : enclosing);
        return;
    }
    }
    // The chain comes after the leaf's own attributes and can overwrite them: inline HTML inside a
    // link takes the link colour. appendRun() then joins equal neighbours, so "a", a soft break
    // and "b" end up as the single run "a b".
    applyEnclosing(leaf, enclosing);
    appendRun(runs, std::move(leaf));
}

// Recurses through render(); children of a kind it does not show are dropped, and the others keep
// their order.
std::vector<BlockView> renderChildren(cmark_node* node)
{
    std::vector<BlockView> children;
    for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
        if (std::optional<BlockView> view = MarkdownRenderer::render(child))
            children.push_back(std::move(*view));
    }
    return children;
}

BlockView textBlock(BlockView::Kind kind, cmark_node* node, TextFont font)
{
    return BlockView{.kind = kind, .text = MarkdownRenderer::inlineContent(node), .font = font};
}

BlockView heading(cmark_node* node)
{
    const int level = cmark_node_get_heading_level(node);
    const HeadingStyle style = headingStyle(level);
    BlockView view = textBlock(BlockView::Kind::heading, node,
                               TextFont{.pointSize = style.pointSize, .weight = style.weight});
    view.level = level;
    view.spaceAbove = style.spaceAbove;
    view.spaceBelow = 4;
    return view;
}

BlockView paragraph(cmark_node* node)
{
    BlockView view = textBlock(BlockView::Kind::paragraph, node, TextFont{});
    view.lineSpacing = 2;
    return view;
}

QString bulletMarker(cmark_node* item)
{
    if (!isTaskItem(item))
        return u"•"_s;
    // The variation selector U+FE0E after the checked box asks for its text form, as fonts may
    // otherwise draw it as a colour emoji.
    return cmark_gfm_extensions_get_tasklist_item_checked(item) ? u"\u2611\uFE0E"_s : u"\u2610"_s;
}

BlockView list(cmark_node* node)
{
    const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
    BlockView view{.kind = ordered ? BlockView::Kind::orderedList : BlockView::Kind::bulletList};
    // An ordered list counts on from the number it was written with: a start of 3 gives "3.",
    // "4.", "5.". Bullet lists advance the number too but do not use it.
    int number = cmark_node_get_list_start(node);
    for (cmark_node* item = cmark_node_first_child(node); item; item = cmark_node_next(item)) {
        // Skipping before the increment keeps the numbering free of gaps.
        if (!isListItem(item))
            continue;
        view.children.push_back(BlockView{.kind = BlockView::Kind::listItem,
                                          .color = ColorRole::textSecondary,
                                          .marker = ordered ? QString::number(number) + u"."_s : bulletMarker(item),
                                          .children = renderChildren(item)});
        ++number;
    }
    return view;
}

BlockView quote(cmark_node* node)
{
    return BlockView{.kind = BlockView::Kind::quote, .spaceAbove = 4, .spaceBelow = 4,
                     .children = renderChildren(node)};
}

BlockView code(cmark_node* node)
{
    // Lower-cased once, so the highlighter and the view get the same name: "CPP" becomes "cpp". A
    // block without fence info gives an empty name.
    const QString language = text(cmark_node_get_fence_info(node)).toLower();
    return BlockView{.kind = BlockView::Kind::code,
                     .text = MarkdownRenderer::sharedHighlighter().highlight(text(cmark_node_get_literal(node)),
                                                                              language),
                     .font = TextFont{.monospaced = true, .pointSize = codeSize},
                     .language = language};
}

BlockView table(cmark_node* node)
{
    const int columns = cmark_gfm_extensions_get_table_columns(node);
    BlockView view{.kind = BlockView::Kind::table,
                   .columns = columns,
                   .accessibilityLabel = u"Table with "_s + QString::number(columns) + u" columns"_s};
    // cmark puts the header row first among the table's children, which gives `rows` its order.
    for (cmark_node* row = cmark_node_first_child(node); row; row = cmark_node_next(row)) {
        QList<StyledText> cells;
        for (cmark_node* cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
            cells.append(MarkdownRenderer::inlineContent(cell));
        view.rows.append(cells);
    }
    return view;
}

BlockView html(cmark_node* node)
{
    return BlockView{.kind = BlockView::Kind::html,
                     .text = single(StyledRun{.text = text(cmark_node_get_literal(node))}),
                     .font = TextFont{.monospaced = true, .pointSize = codeSize},
                     .color = ColorRole::textSecondary};
}

} // namespace

QList<MarkdownRenderer::Block> MarkdownRenderer::blocks(const MarkdownDocument& document)
{
    QList<Block> result;
    qsizetype count = 0;
    for (cmark_node* child = cmark_node_first_child(document.root()); child; child = cmark_node_next(child))
        ++count;
    // The count is an upper bound, since render() may return nothing for a child.
    result.reserve(count);
    for (cmark_node* child = cmark_node_first_child(document.root()); child; child = cmark_node_next(child)) {
        if (std::optional<BlockView> view = render(child))
            result.append(Block{.id = blockID(child), .view = std::move(*view)});
    }
    return result;
}

// Tables are tested after the switch because their type is known only by name. A kind matched by
// neither gives no view, and the callers leave it out.
std::optional<BlockView> MarkdownRenderer::render(cmark_node* node)
{
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_HEADING:
        return heading(node);
    case CMARK_NODE_PARAGRAPH:
        return paragraph(node);
    case CMARK_NODE_LIST:
        return list(node);
    case CMARK_NODE_BLOCK_QUOTE:
        return quote(node);
    case CMARK_NODE_CODE_BLOCK:
        return code(node);
    case CMARK_NODE_THEMATIC_BREAK:
        return BlockView{.kind = BlockView::Kind::rule, .spaceAbove = 8, .spaceBelow = 8};
    case CMARK_NODE_HTML_BLOCK:
        return html(node);
    default:
        break;
    }
    if (hasTypeString(node, "table"))
        return table(node);
    return std::nullopt;
}

QString MarkdownRenderer::blockID(cmark_node* node)
{
    const int startLine = cmark_node_get_start_line(node);
    if (startLine > 0) {
        return QString::number(startLine) + u":"_s + QString::number(cmark_node_get_start_column(node)) + u"-"_s
            + QString::number(cmark_node_get_end_line(node)) + u":"_s
            + QString::number(cmark_node_get_end_column(node));
    }
    char* markdown = cmark_render_commonmark(node, CMARK_OPT_DEFAULT, 0);
    const QString written = QString::fromUtf8(markdown);
    // cmark allocates the rendered text and leaves it to the caller to free; `written` already
    // holds its own copy.
    free(markdown);
    return u"synthetic-"_s + QString::number(qint64(qHash(written, QHashSeed::globalSeed())));
}

// Starts with an empty chain and visits only the children, so the node's own kind adds no style.
StyledText MarkdownRenderer::inlineContent(cmark_node* node)
{
    StyledText runs;
    for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child))
        appendInline(runs, child, nullptr);
    return runs;
}

// Unlike inlineContent(), includes the node itself: given an emphasis node, its runs come out
// italic.
StyledText MarkdownRenderer::inlineRun(cmark_node* node)
{
    StyledText runs;
    appendInline(runs, node, nullptr);
    return runs;
}

const Highlighter& MarkdownRenderer::sharedHighlighter()
{
    // Initialisation of a local static is thread-safe, so the first calls may come from several
    // threads at once.
    static const TreeSitterHighlighter highlighter;
    return highlighter;
}

} // namespace velk::documents
