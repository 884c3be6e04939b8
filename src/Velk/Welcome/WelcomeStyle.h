#pragma once

#include <Velk/Shell/Appearance.h>

#include <QColor>
#include <QFont>

#include <optional>

class QPainter;
class QRectF;

namespace velk {

class WindowSessionModel;

// The common look of the welcome pages.
namespace WelcomeStyle {

// Secondary text of the pages: the primary text colour at 78 %.
QColor dimmedText(Appearance appearance);
// The window's theme colour; none while the window has no theme tint.
std::optional<QColor> themeColor(const WindowSessionModel& window, Appearance appearance);
// The theme colour, or the attention colour without one: symbols and accents of the pages.
QColor accent(const WindowSessionModel& window, Appearance appearance);
// The system font at a pixel size and weight.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// The background of cards, rows and pills: a rounded rectangle washed with the tint (stronger when
// emphasised) and bordered with it, or the neutral control fill with a separator border.
void paintCardChrome(QPainter& painter, const QRectF& bounds, std::optional<QColor> tint, bool emphasized,
                     qreal cornerRadius, Appearance appearance);

} // namespace WelcomeStyle
} // namespace velk
