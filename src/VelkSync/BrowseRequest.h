#pragma once

#include <VelkSupport/Expected.h>

#include <QString>
#include <QStringView>
#include <QUrl>

#include <array>
#include <optional>
#include <variant>

namespace velk::sync {

// A "browse.*" pane request of an agent, parsed. The parser is pure and may run on any thread;
// what each operation does in the browser pane is the pane's business.
struct BrowseRequest {
    // What a read returns.
    enum class ReadField { url, title, text, screenshot };
    static constexpr std::array allReadFields{ReadField::url, ReadField::title, ReadField::text,
                                              ReadField::screenshot};

    // Show the pane and load the URL; `fresh` asks for a non-persistent website data store.
    struct Open {
        QUrl url;
        bool fresh = false;
        friend bool operator==(const Open&, const Open&) = default;
    };
    struct Nav {
        QUrl url;
        friend bool operator==(const Nav&, const Nav&) = default;
    };
    // Read one thing from the page, after waiting for the CSS selector `waitFor` when there is one.
    struct Read {
        ReadField field = ReadField::url;
        std::optional<QString> waitFor;
        friend bool operator==(const Read&, const Read&) = default;
    };
    struct Eval {
        QString js;
        friend bool operator==(const Eval&, const Eval&) = default;
    };
    struct Close {
        friend bool operator==(const Close&, const Close&) = default;
    };
    struct Reload {
        friend bool operator==(const Reload&, const Reload&) = default;
    };
    struct Back {
        friend bool operator==(const Back&, const Back&) = default;
    };
    struct Forward {
        friend bool operator==(const Forward&, const Forward&) = default;
    };
    using Kind = std::variant<Open, Nav, Read, Eval, Close, Reload, Back, Forward>;

    // The one problem a request has. `text` carries the operation, field or URL text as given for
    // the first three kinds and is empty for the others.
    struct ParseError {
        enum class Kind { unknownOp, unknownField, invalidURL, missingURL, missingJS, missingField };
        Kind kind = Kind::unknownOp;
        QString text;
        friend bool operator==(const ParseError&, const ParseError&) = default;
    };

    Kind kind;

    // The fields are those of the agent's request ("op", "url", "field", "js", "selector",
    // "fresh"); a request without "fresh" passes false. Fields the operation does not use are ignored.
    static Expected<BrowseRequest, ParseError> parse(const QString& op, const std::optional<QString>& url,
                                                     const std::optional<QString>& field,
                                                     const std::optional<QString>& js,
                                                     const std::optional<QString>& selector, bool fresh);

    friend bool operator==(const BrowseRequest&, const BrowseRequest&) = default;
};

QString toString(BrowseRequest::ReadField field);
// Exact, case-sensitive, untrimmed match of the raw value.
std::optional<BrowseRequest::ReadField> readFieldFromString(QStringView text);

// The form the agent sees: `missingURL`, or `unknownOp("browse.Open")` with the text quoted.
QString describe(const BrowseRequest::ParseError& error);

} // namespace velk::sync
