/*
 * Turns an agent's operation name and optional path into one typed request or an error that
 * describe() puts into words. The path goes through fileUrlFromPathText(), so a relative one
 * depends on the process's current folder at the time of parsing.
 */
#include "MarkdownPath.h"

#include <VelkSync/PaneRequestText.h>

using namespace Qt::StringLiterals;

namespace velk::sync {

namespace {
using ErrorKind = MarkdownPath::ParseError::Kind;
} // namespace

Expected<MarkdownPath, MarkdownPath::ParseError> MarkdownPath::parse(const QString& op,
                                                                     const std::optional<QString>& path)
{
    if (op == u"md.open") {
        if (!path || path->isEmpty())
            return unexpected(ParseError{ErrorKind::missingPath, {}});
        const auto url = fileUrlFromPathText(*path);
        if (!url)
            return unexpected(ParseError{ErrorKind::invalidPath, *path});
        return MarkdownPath{Open{*url}};
    }
    if (op == u"md.close")
        return MarkdownPath{Close{}};
    if (op == u"md.read")
        return MarkdownPath{Read{}};
    if (op == u"md.reveal")
        return MarkdownPath{Reveal{}};
    // Names compare with case, so "md.Open" ends here and is reported with its spelling unchanged.
    return unexpected(ParseError{ErrorKind::unknownOp, op});
}

QString describe(const MarkdownPath::ParseError& error)
{
    switch (error.kind) {
    case ErrorKind::unknownOp:
        return u"unknownOp("_s + quotedLiteral(error.text) + u')';
    case ErrorKind::invalidPath:
        return u"invalidPath("_s + quotedLiteral(error.text) + u')';
    case ErrorKind::missingPath:
        return u"missingPath"_s;
    }
    // Reached only for a value outside the enum; without a default case, compilers can warn when a
    // new kind is not handled.
    return {};
}

} // namespace velk::sync
