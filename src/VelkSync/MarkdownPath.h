#pragma once

#include <VelkSupport/Expected.h>

#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace velk::sync {

// An "md.*" pane request of an agent, parsed. The parser is pure and may run on any thread.
struct MarkdownPath {
    // Show the Markdown file and follow its changes.
    struct Open {
        QUrl url;
        friend bool operator==(const Open&, const Open&) = default;
    };
    struct Close {
        friend bool operator==(const Close&, const Close&) = default;
    };
    // Report the path of the file shown.
    struct Read {
        friend bool operator==(const Read&, const Read&) = default;
    };
    // Reveal the file shown in the file manager.
    struct Reveal {
        friend bool operator==(const Reveal&, const Reveal&) = default;
    };
    using Kind = std::variant<Open, Close, Read, Reveal>;

    // `text` carries the operation or path text as given for unknownOp and invalidPath, and is
    // empty for missingPath.
    struct ParseError {
        enum class Kind { unknownOp, invalidPath, missingPath };
        Kind kind = Kind::unknownOp;
        QString text;
        friend bool operator==(const ParseError&, const ParseError&) = default;
    };

    Kind kind;

    // The fields are those of the agent's request ("op", "path"); the path is ignored by every
    // operation but "md.open".
    static Expected<MarkdownPath, ParseError> parse(const QString& op, const std::optional<QString>& path);

    friend bool operator==(const MarkdownPath&, const MarkdownPath&) = default;
};

// The form the agent sees: `missingPath`, or `unknownOp("md.Open")` with the text quoted.
QString describe(const MarkdownPath::ParseError& error);

} // namespace velk::sync
