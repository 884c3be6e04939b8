/*
 * Turns a client error into one line of text, passing on the error's own message for HTTP and
 * transport failures and using fixed sentences otherwise.
 */
#include "PlanFailureText.h"
#include <Velk/Yarrow/YarrowMessages.h>

using namespace Qt::StringLiterals;

namespace velk {

QString planFailureText(const yarrow::YarrowClientError& error)
{
    using Kind = yarrow::YarrowClientError::Kind;
    switch (error.kind) {
    case Kind::http:
        // Status 404 with the message "Not found" reads "HTTP 404: Not found".
        return u"HTTP "_s + QString::number(error.status) + u": "_s + error.message;
    case Kind::transport:
        return error.message;
    case Kind::decode:
        return yarrowMessages::unknownFormat();
    case Kind::unauthorized:
        return yarrowMessages::keyRejected();
    case Kind::insufficientAICredits:
    case Kind::missingKey:
        break;
    }
    return u"The operation couldn't be completed."_s;
}

} // namespace velk
