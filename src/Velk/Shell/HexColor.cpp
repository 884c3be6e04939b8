/*
 * Parses colour text in three steps: trim what is not alphanumeric from both ends, read the
 * leading hex digits as a number, and let the count of visible characters decide how that number
 * splits into channels. Length and value are found separately, so a character that is no hex digit
 * ends the reading but still counts. A length other than 3, 6 or 8 gives opaque white.
 */
#include "HexColor.h"

#include <QTextBoundaryFinder>

namespace velk {

namespace {

// Sixteen digits of four bits fill the 64-bit value; a further one would push the first out.
constexpr int maxHexDigits = 16;

bool isAlphanumeric(char32_t codePoint)
{
    return QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint);
}

// Trims whole code points, so a surrogate pair is kept or dropped as one character.
QStringView trimNonAlphanumerics(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const bool pair = text[start].isHighSurrogate() && start + 1 < text.size() && text[start + 1].isLowSurrogate();
        const char32_t codePoint = pair ? QChar::surrogateToUcs4(text[start], text[start + 1]) : text[start].unicode();
        if (isAlphanumeric(codePoint))
            break;
        start += pair ? 2 : 1;
    }
    qsizetype end = text.size();
    while (end > start) {
        // The bound at start keeps the backward step from taking in a unit the forward pass has
        // already dropped.
        const bool pair = text[end - 1].isLowSurrogate() && end - 2 >= start && text[end - 2].isHighSurrogate();
        const char32_t codePoint =
            pair ? QChar::surrogateToUcs4(text[end - 2], text[end - 1]) : text[end - 1].unicode();
        if (isAlphanumeric(codePoint))
            break;
        end -= pair ? 2 : 1;
    }
    return text.sliced(start, end - start);
}

// The length a reader sees: user-perceived characters, so a letter with a combining mark counts once.
qsizetype characterCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    // The finder starts at position 0, so each boundary it reaches closes one character.
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

quint64 leadingHexValue(QStringView text)
{
    // The prefix is skipped only when a hex digit follows; otherwise reading stops at the x and
    // the value is 0.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && hexDigitValue(text[2]) >= 0)
        text = text.sliced(2);
    quint64 value = 0;
    for (qsizetype i = 0; i < text.size() && i < maxHexDigits; ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0)
            break;
        // Each digit moves the earlier ones up four bits: "1f" gives 1, then 16 + 15 = 31.
        value = (value << 4) | quint64(digit);
    }
    return value;
}

int byteAt(quint64 value, int shift)
{
    return int((value >> shift) & 0xFF);
}

int nibbleAt(quint64 value, int shift)
{
    // Times 17 repeats the digit in both halves of the byte: 8 becomes 0x88, which is 136, and f
    // becomes 255.
    return int((value >> shift) & 0xF) * 17;
}

} // namespace

QColor colorFromHex(QStringView hex)
{
    const QStringView trimmed = trimNonAlphanumerics(hex);
    const quint64 value = leadingHexValue(trimmed);
    switch (characterCount(trimmed)) {
    case 8:
        // Alpha comes first in the text but last in QColor: "80ff0000" is red with alpha 128.
        return QColor(byteAt(value, 16), byteAt(value, 8), byteAt(value, 0), byteAt(value, 24));
    case 6:
        // "#ff8800" loses its # in trimming and gives 255, 136, 0.
        return QColor(byteAt(value, 16), byteAt(value, 8), byteAt(value, 0));
    case 3:
        return QColor(nibbleAt(value, 8), nibbleAt(value, 4), nibbleAt(value, 0));
    default:
        return QColor(255, 255, 255);
    }
}

QColor dynamicHex(Appearance appearance, QStringView dark, QStringView light)
{
    return colorFromHex(appearance == Appearance::dark ? dark : light);
}

} // namespace velk
