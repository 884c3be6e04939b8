#pragma once

#include <QFont>

namespace velk {

// The text styles the Yarrow screens are written in, as sizes of the application's font (in
// device-independent pixels, the way the other views measure points).
enum class TextStyle { title, title3, headline, body, callout, subheadline, caption };

QFont textStyleFont(TextStyle style, QFont::Weight weight = QFont::Normal);
// The system font at a size and weight, for the few places that name one.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace velk
