/*
 * Turns the three request types into short one-line texts for test output. Each show function
 * visits the request's variant and writes the operation name, followed by its fields in
 * parentheses if it has any. The PrintTo overloads in Printers.h call these functions when gtest
 * prints a value.
 */
#include "Printers.h"

#include <VelkSupport/Overloaded.h>

namespace velk::sync {

namespace {

// Full encoding keeps blanks and non-ASCII characters visible as percent escapes, so URLs that
// differ only there do not look alike in a failure message.
std::string text(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

std::string show(const BrowseRequest& request)
{
    // The lambdas name each alternative and there is no catch-all, so an alternative added to the
    // request stops this from compiling until it gets a text.
    return std::visit(
        Overloaded{
            [](const BrowseRequest::Open& o) { return "open(" + text(o.url) + (o.fresh ? ", fresh)" : ")"); },
            [](const BrowseRequest::Nav& n) { return "nav(" + text(n.url) + ')'; },
            [](const BrowseRequest::Read& r) {
                // The waitFor part appears only when the optional holds a value, so an empty
                // string still prints as waitFor "" and differs from none.
                return "read(" + toString(r.field).toStdString()
                    + (r.waitFor ? ", waitFor \"" + r.waitFor->toStdString() + '"' : std::string()) + ')';
            },
            [](const BrowseRequest::Eval& e) { return "eval(\"" + e.js.toStdString() + "\")"; },
            [](const BrowseRequest::Close&) { return std::string("close"); },
            [](const BrowseRequest::Reload&) { return std::string("reload"); },
            [](const BrowseRequest::Back&) { return std::string("back"); },
            [](const BrowseRequest::Forward&) { return std::string("forward"); },
        },
        request.kind);
}

std::string show(const DiagramRequest& request)
{
    // std::visit needs one return type from all lambdas, which is why the fixed words are wrapped
    // in std::string.
    return std::visit(Overloaded{
                          [](const DiagramRequest::OpenInline& o) { return "openInline(\"" + o.dsl.toStdString() + "\")"; },
                          [](const DiagramRequest::OpenFile& o) { return "openFile(" + text(o.url) + ')'; },
                          [](const DiagramRequest::Close&) { return std::string("close"); },
                          [](const DiagramRequest::Read&) { return std::string("read"); },
                      },
                      request.kind);
}

std::string show(const MarkdownPath& request)
{
    return std::visit(Overloaded{
                          [](const MarkdownPath::Open& o) { return "open(" + text(o.url) + ')'; },
                          [](const MarkdownPath::Close&) { return std::string("close"); },
                          [](const MarkdownPath::Read&) { return std::string("read"); },
                          [](const MarkdownPath::Reveal&) { return std::string("reveal"); },
                      },
                      request.kind);
}

} // namespace velk::sync
