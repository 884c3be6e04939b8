#pragma once

#include <QByteArray>

#include <memory>

struct cmark_node;

namespace velk::documents {

// A GitHub-flavoured Markdown document parsed by cmark-gfm with tables, strikethrough, autolinks and
// task lists, source positions and smart punctuation. Owns its node tree.
class MarkdownDocument {
public:
    // Parses UTF-8 text; any text parses.
    static MarkdownDocument parse(const QByteArray& utf8);

    cmark_node* root() const { return m_root.get(); }

private:
    struct NodeDeleter {
        void operator()(cmark_node* node) const;
    };

    explicit MarkdownDocument(cmark_node* root);

    std::unique_ptr<cmark_node, NodeDeleter> m_root;
};

} // namespace velk::documents
