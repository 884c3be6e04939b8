#pragma once

#include <VelkSupport/Expected.h>

#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace velk::sync {

// A "diagram.*" pane request of an agent, parsed. The parser is pure and may run on any thread.
struct DiagramRequest {
    // Render the carried diagram text.
    struct OpenInline {
        QString dsl;
        friend bool operator==(const OpenInline&, const OpenInline&) = default;
    };
    // Render the diagram file and follow its changes.
    struct OpenFile {
        QUrl url;
        friend bool operator==(const OpenFile&, const OpenFile&) = default;
    };
    struct Close {
        friend bool operator==(const Close&, const Close&) = default;
    };
    // Report what the pane shows.
    struct Read {
        friend bool operator==(const Read&, const Read&) = default;
    };
    using Kind = std::variant<OpenInline, OpenFile, Close, Read>;

    // `text` carries the operation or path text as given for unknownOp and invalidPath, and is
    // empty for the others.
    struct ParseError {
        enum class Kind { unknownOp, invalidPath, missingDSL, missingPath };
        Kind kind = Kind::unknownOp;
        QString text;
        friend bool operator==(const ParseError&, const ParseError&) = default;
    };

    Kind kind;

    // The fields are those of the agent's request ("op", "dsl", "path"); fields the operation does
    // not use are ignored.
    static Expected<DiagramRequest, ParseError> parse(const QString& op, const std::optional<QString>& dsl,
                                                      const std::optional<QString>& path);

    friend bool operator==(const DiagramRequest&, const DiagramRequest&) = default;
};

// The form the agent sees: `missingDSL`, or `invalidPath("file://[x")` with the text quoted.
QString describe(const DiagramRequest::ParseError& error);

} // namespace velk::sync
