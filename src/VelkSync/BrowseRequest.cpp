/*
 * Turns the loose optional fields of an agent's request into one typed operation, or into the
 * first problem found. parse picks the operation by its exact name, checks just the fields that
 * operation needs and wraps them in the matching variant alternative. describe turns a problem
 * into the text for the agent. Nothing here keeps state between calls.
 */
#include "BrowseRequest.h"

#include <VelkSync/PaneRequestText.h>

using namespace Qt::StringLiterals;

namespace velk::sync {

namespace {

using ParseError = BrowseRequest::ParseError;
using ErrorKind = BrowseRequest::ParseError::Kind;

// open and nav need a URL text that parses.
Expected<QUrl, ParseError> requireUrl(const std::optional<QString>& text)
{
    // A missing URL and one that does not parse are separate errors, and only the second carries
    // the text.
    if (!text)
        return unexpected(ParseError{ErrorKind::missingURL, {}});
    const auto url = parseUriReference(*text);
    if (!url)
        return unexpected(ParseError{ErrorKind::invalidURL, *text});
    return *url;
}

} // namespace

Expected<BrowseRequest, ParseError> BrowseRequest::parse(const QString& op, const std::optional<QString>& url,
                                                         const std::optional<QString>& field,
                                                         const std::optional<QString>& js,
                                                         const std::optional<QString>& selector, bool fresh)
{
    // Names match exactly, case included, so "browse.Open" passes every test and ends as
    // unknownOp.
    if (op == u"browse.open") {
        // map runs the lambda only for a URL that parsed; otherwise the error from requireUrl is
        // returned unchanged. This is the one operation that looks at fresh.
        return requireUrl(url).map([&](const QUrl& parsed) { return BrowseRequest{Open{parsed, fresh}}; });
    }
    if (op == u"browse.close")
        return BrowseRequest{Close{}};
    if (op == u"browse.nav")
        return requireUrl(url).map([](const QUrl& parsed) { return BrowseRequest{Nav{parsed}}; });
    if (op == u"browse.reload")
        return BrowseRequest{Reload{}};
    if (op == u"browse.back")
        return BrowseRequest{Back{}};
    if (op == u"browse.forward")
        return BrowseRequest{Forward{}};
    if (op == u"browse.read") {
        if (!field)
            return unexpected(ParseError{ErrorKind::missingField, {}});
        // The match is exact: "title" is accepted, while "Title" gives unknownField with that
        // text.
        const auto readField = readFieldFromString(*field);
        if (!readField)
            return unexpected(ParseError{ErrorKind::unknownField, *field});
        // The selector is optional and passed on as given, without a check of its syntax.
        return BrowseRequest{Read{*readField, selector}};
    }
    if (op == u"browse.eval") {
        // A script of blanks only is still a script.
        if (!js || js->isEmpty())
            return unexpected(ParseError{ErrorKind::missingJS, {}});
        return BrowseRequest{Eval{*js}};
    }
    return unexpected(ParseError{ErrorKind::unknownOp, op});
}

QString toString(BrowseRequest::ReadField field)
{
    switch (field) {
    case BrowseRequest::ReadField::url:
        return u"url"_s;
    case BrowseRequest::ReadField::title:
        return u"title"_s;
    case BrowseRequest::ReadField::text:
        return u"text"_s;
    case BrowseRequest::ReadField::screenshot:
        return u"screenshot"_s;
    }
    return {};
}

std::optional<BrowseRequest::ReadField> readFieldFromString(QStringView text)
{
    // Compares with toString's own texts, so a field missing from allReadFields can be written as
    // text but not parsed.
    for (BrowseRequest::ReadField field : BrowseRequest::allReadFields) {
        if (text == toString(field))
            return field;
    }
    return std::nullopt;
}

QString describe(const BrowseRequest::ParseError& error)
{
    switch (error.kind) {
    case ErrorKind::unknownOp:
        // The text comes from the request as given, hence the quoting; the kinds without a text
        // print their bare name.
        return u"unknownOp("_s + quotedLiteral(error.text) + u')';
    case ErrorKind::unknownField:
        return u"unknownField("_s + quotedLiteral(error.text) + u')';
    case ErrorKind::invalidURL:
        return u"invalidURL("_s + quotedLiteral(error.text) + u')';
    case ErrorKind::missingURL:
        return u"missingURL"_s;
    case ErrorKind::missingJS:
        return u"missingJS"_s;
    case ErrorKind::missingField:
        return u"missingField"_s;
    }
    return {};
}

} // namespace velk::sync
