// The texts of pane requests taken apart field by field: operation names, URLs, paths and read fields.
#include "FuzzCheck.h"

#include <VelkSync/BrowseRequest.h>
#include <VelkSync/DiagramRequest.h>
#include <VelkSync/MarkdownPath.h>
#include <VelkSync/PaneRequestText.h>

#include <fuzzer/FuzzedDataProvider.h>

using namespace velk::sync;

namespace {

// One bool decides between absent and present, so a present but empty text remains possible. Once
// the input runs out the bool is false and the remaining texts are absent.
std::optional<QString> maybeText(FuzzedDataProvider& input)
{
    if (!input.ConsumeBool())
        return std::nullopt;
    return QString::fromUtf8(input.ConsumeRandomLengthString(256));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString op = QString::fromUtf8(input.ConsumeRandomLengthString(32));
    const auto url = maybeText(input);
    const auto field = maybeText(input);
    const auto js = maybeText(input);
    const auto path = maybeText(input);
    const bool fresh = input.ConsumeBool();

    // The texts are shared between the parsers: js is also the diagram's second argument, and path
    // goes to all three.
    if (const auto browse = BrowseRequest::parse(op, url, field, js, path, fresh); !browse)
        describe(browse.error());
    if (const auto markdown = MarkdownPath::parse(op, path); !markdown)
        describe(markdown.error());
    if (const auto diagram = DiagramRequest::parse(op, js, path); !diagram)
        describe(diagram.error());
    if (url) {
        quotedLiteral(*url);
        // Refusing the text is fine; only an accepted one has to be a valid URL.
        if (const auto parsed = parseUriReference(*url))
            VELK_FUZZ_CHECK(parsed->isValid());
    }
    // Empty paths are kept from fileUrlFromPathText; any URL it returns must name a local file.
    if (path && !path->isEmpty()) {
        if (const auto fileUrl = fileUrlFromPathText(*path))
            VELK_FUZZ_CHECK(fileUrl->isLocalFile());
    }
    if (field) {
        // An accepted name must convert back to exactly the same text, so a reader that ignored
        // case or trimmed spaces would fail here.
        if (const auto readField = readFieldFromString(*field))
            VELK_FUZZ_CHECK(toString(*readField) == *field);
    }
    return 0;
}
