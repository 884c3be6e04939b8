#pragma once

#include <VelkYarrow/JsonReader.h>

#include <QByteArray>
#include <QJsonValue>

namespace velk::yarrow {

// The one decoder of every service response, success and error bodies alike. It holds no state, so
// it serves any number of decodes at once, nested ones included.
class YarrowDecoder {
public:
    static const YarrowDecoder& shared();

    template <class T>
    JsonResult<T> decode(const QByteArray& body) const
    {
        auto value = parse(body);
        if (!value)
            return unexpected(value.error());
        return readJson<T>(*value);
    }

    // The top-level JSON value of a body (an object or an array).
    JsonResult<QJsonValue> parse(const QByteArray& body) const;

private:
    YarrowDecoder() = default;
};

} // namespace velk::yarrow
