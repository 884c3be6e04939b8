/*
 * Turns an agent's operation name and optional fields into one typed request, or into an error
 * that keeps the refused text. Operation names match exactly, case included, and the operation
 * decides which field is looked at. describe() renders the errors as the short text the agent
 * sees.
 */
#include "DiagramRequest.h"

#include <VelkSync/PaneRequestText.h>

using namespace Qt::StringLiterals;

namespace velk::sync {

namespace {
using ErrorKind = DiagramRequest::ParseError::Kind;
} // namespace

Expected<DiagramRequest, DiagramRequest::ParseError> DiagramRequest::parse(const QString& op,
                                                                           const std::optional<QString>& dsl,
                                                                           const std::optional<QString>& path)
{
    if (op == u"diagram.open") {
        if (!dsl || dsl->isEmpty())
            return unexpected(ParseError{ErrorKind::missingDSL, {}});
        return DiagramRequest{OpenInline{*dsl}};
    }
    if (op == u"diagram.open-file") {
        // An empty path has to stop here: fileUrlFromPathText() requires non-empty text and would
        // otherwise name the current folder itself.
        if (!path || path->isEmpty())
            return unexpected(ParseError{ErrorKind::missingPath, {}});
        const auto url = fileUrlFromPathText(*path);
        if (!url)
            return unexpected(ParseError{ErrorKind::invalidPath, *path});
        return DiagramRequest{OpenFile{*url}};
    }
    if (op == u"diagram.close")
        return DiagramRequest{Close{}};
    if (op == u"diagram.read")
        return DiagramRequest{Read{}};
    return unexpected(ParseError{ErrorKind::unknownOp, op});
}

QString describe(const DiagramRequest::ParseError& error)
{
    switch (error.kind) {
    case ErrorKind::unknownOp:
        return u"unknownOp("_s + quotedLiteral(error.text) + u')';
    case ErrorKind::invalidPath:
        return u"invalidPath("_s + quotedLiteral(error.text) + u')';
    case ErrorKind::missingDSL:
        return u"missingDSL"_s;
    case ErrorKind::missingPath:
        return u"missingPath"_s;
    }
    return {};
}

} // namespace velk::sync
