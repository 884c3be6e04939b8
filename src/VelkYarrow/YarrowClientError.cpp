/*
 * Builds each kind of client error through its own factory, giving the members a kind does not use
 * fixed values so that equality rests on the kind and its arguments. The braces initialise by
 * position: kind, status, message, transport code.
 */
#include "YarrowClientError.h"

namespace velk::yarrow {

YarrowClientError YarrowClientError::http(qint64 status, QString message)
{
    return {Kind::http, status, std::move(message), QNetworkReply::NoError};
}

YarrowClientError YarrowClientError::transport(QNetworkReply::NetworkError code, QString description)
{
    return {Kind::transport, 0, std::move(description), code};
}

YarrowClientError YarrowClientError::decode(QString description)
{
    return {Kind::decode, 0, std::move(description), QNetworkReply::NoError};
}

YarrowClientError YarrowClientError::unauthorized()
{
    return {Kind::unauthorized, 0, {}, QNetworkReply::NoError};
}

YarrowClientError YarrowClientError::insufficientAICredits()
{
    return {Kind::insufficientAICredits, 0, {}, QNetworkReply::NoError};
}

YarrowClientError YarrowClientError::missingKey()
{
    return {Kind::missingKey, 0, {}, QNetworkReply::NoError};
}

} // namespace velk::yarrow
