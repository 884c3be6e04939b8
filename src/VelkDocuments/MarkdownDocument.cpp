/*
 * Parses Markdown into a cmark node tree and hands the tree to a document that frees it. The
 * parser lives only inside parse(); extensions are registered once per process but attached to
 * each new parser.
 */
#include "MarkdownDocument.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <array>
#include <mutex>

namespace velk::documents {
namespace {

const std::array extensions{"table", "strikethrough", "autolink", "tasklist"};

} // namespace

void MarkdownDocument::NodeDeleter::operator()(cmark_node* node) const
{
    cmark_node_free(node);
}

MarkdownDocument::MarkdownDocument(cmark_node* root)
    : m_root(root)
{
}

MarkdownDocument MarkdownDocument::parse(const QByteArray& utf8)
{
    // cmark-gfm's own once-flag is unguarded, and documents are parsed off the GUI thread.
    static std::once_flag registered;
    std::call_once(registered, cmark_gfm_core_extensions_ensure_registered);
    const int options = CMARK_OPT_SOURCEPOS | CMARK_OPT_SMART;
    cmark_parser* parser = cmark_parser_new(options);
    for (const char* name : extensions) {
        // Extensions must be attached before any text is fed; a name that is not registered is
        // skipped.
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node* root = cmark_parser_finish(parser);
    // The finished tree does not belong to the parser, so it outlives this call.
    cmark_parser_free(parser);
    return MarkdownDocument(root);
}

} // namespace velk::documents
