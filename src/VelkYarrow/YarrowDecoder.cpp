/*
 * Turns a response body into a JSON value for decode<T> to read, through one shared instance;
 * malformed text becomes an error with the reason and offset.
 */
#include "YarrowDecoder.h"

#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace velk::yarrow {

const YarrowDecoder& YarrowDecoder::shared()
{
    static const YarrowDecoder decoder;
    return decoder;
}

JsonResult<QJsonValue> YarrowDecoder::parse(const QByteArray& body) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An empty body fails here too, so it never reaches a record as an empty object.
    if (error.error != QJsonParseError::NoError) {
        return unexpected(JsonError{{}, u"the data is not valid JSON ("_s + error.errorString()
                                            + u" at offset "_s + QString::number(error.offset) + u')'});
    }
    if (document.isArray())
        return QJsonValue(document.array());
    return QJsonValue(document.object());
}

} // namespace velk::yarrow
