#pragma once

#include <Velk/Shell/Appearance.h>
#include <VelkDocuments/StyledText.h>

#include <QColor>
#include <QFont>

namespace velk {

// The palette colour a document role names, in `appearance`.
QColor documentColor(documents::ColorRole role, Appearance appearance);
// A document font: the system font, or its fixed-pitch one, at the size in points the way the
// views measure them (device-independent pixels).
QFont documentFont(const documents::TextFont& font);

} // namespace velk
