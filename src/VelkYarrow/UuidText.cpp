/*
 * Converts UUIDs from and to their hyphenated text, checking the shape character by character
 * before Qt parses it.
 */
#include "UuidText.h"

namespace velk::yarrow {

std::optional<QUuid> parseUuidText(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return std::nullopt;
        }
    }
    // The all-zero UUID is well-formed text and comes back as a value, not as a failure.
    return QUuid::fromString(text);
}

QString uuidText(const QUuid& uuid)
{
    // Qt writes the hexadecimal digits in lower case.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace velk::yarrow
