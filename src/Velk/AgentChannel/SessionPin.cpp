/*
 * Converts pins to and from their raw text, with toString as the only spelling table.
 */
#include "SessionPin.h"

using namespace Qt::StringLiterals;

namespace velk {

QString toString(SessionPin pin)
{
    switch (pin) {
    case SessionPin::auto_:
        return u"auto"_s;
    case SessionPin::background:
        return u"background"_s;
    case SessionPin::foreground:
        return u"foreground"_s;
    case SessionPin::idle:
        return u"idle"_s;
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::optional<SessionPin> sessionPinFromString(QStringView text)
{
    for (SessionPin pin : allSessionPins) {
        if (text == toString(pin))
            return pin;
    }
    return std::nullopt;
}

} // namespace velk
