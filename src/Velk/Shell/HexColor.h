#pragma once

#include <Velk/Shell/Appearance.h>

#include <QColor>
#include <QStringView>

namespace velk {

// An sRGB colour from hex text; never fails. Characters other than letters, marks and digits are
// trimmed from both ends, and the length of what is left picks the form: 8 characters AARRGGBB
// (alpha first), 6 RRGGBB, 3 the short RGB form (each digit times 17); any other length gives
// opaque white. The value is read from the start, after an optional 0x, up to the first character
// that is no hex digit, so "GGGGGG" is black and "FF-AA-00" a transparent blue.
QColor colorFromHex(QStringView hex);

// The colour of `dark` or `light`, whichever fits the appearance; parsed anew on every call.
QColor dynamicHex(Appearance appearance, QStringView dark, QStringView light);

} // namespace velk
