#pragma once

#include <VelkDocuments/Highlighter.h>
#include <VelkDocuments/MarkdownBlock.h>
#include <VelkDocuments/MarkdownDocument.h>

#include <QList>
#include <QString>

#include <optional>

struct cmark_node;

namespace velk::documents {

// Turns a parsed document into one identified block per top-level block. Stateless: every call
// renders from scratch; the only thing shared is the code highlighter, made on first use.
class MarkdownRenderer {
public:
    struct Block {
        // Where the block sits in the source, "line:column-line:column"; unique in one document.
        QString id;
        BlockView view;

        friend bool operator==(const Block&, const Block&) = default;
    };

    MarkdownRenderer() = delete;

    static QList<Block> blocks(const MarkdownDocument& document);
    // The view of one block node, or nothing for a kind that is not shown.
    static std::optional<BlockView> render(cmark_node* node);
    static QString blockID(cmark_node* node);
    // The runs of a heading's, paragraph's or table cell's inline children.
    static StyledText inlineContent(cmark_node* node);
    static StyledText inlineRun(cmark_node* node);

    // The highlighter every code block goes through, made once for the process on first use.
    static const Highlighter& sharedHighlighter();
};

} // namespace velk::documents
