/*
 * Turns an error value into text for the log: the kind picks the wording, and a carried message
 * goes through the quoting helper, so a line break in it cannot split the log line.
 */
#include "PemmicanError.h"

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// The backslash is escaped as well as the quote, so a real line break and a typed backslash
// followed by n stay distinct. The text a"b comes out as "a\"b".
QString quoted(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped.append(u'"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': escaped.append(u"\\\""_s); break;
        case u'\\': escaped.append(u"\\\\"_s); break;
        case u'\n': escaped.append(u"\\n"_s); break;
        case u'\r': escaped.append(u"\\r"_s); break;
        case u'\t': escaped.append(u"\\t"_s); break;
        default: escaped.append(c);
        }
    }
    escaped.append(u'"');
    return escaped;
}

} // namespace

QString textualForm(const PemmicanError& error)
{
    switch (error.kind) {
    case PemmicanError::Kind::httpStatus:
        return u"httpStatus("_s + QString::number(error.status) + u')';
    case PemmicanError::Kind::serverError:
        return u"serverError("_s + quoted(error.message) + u')';
    case PemmicanError::Kind::notReachable:
        return u"notReachable"_s;
    case PemmicanError::Kind::malformed:
        return u"malformed"_s;
    case PemmicanError::Kind::transport:
        return error.transfer.description;
    case PemmicanError::Kind::invalidJSON:
        return u"invalidJSON("_s + quoted(error.message) + u')';
    case PemmicanError::Kind::undecodable:
        return u"undecodable("_s + quoted(error.message) + u')';
    }
    // Reached only for a kind outside the enumeration, since each named case returns.
    return {};
}

} // namespace velk
