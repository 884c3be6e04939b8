#pragma once

#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace velk::popoverChrome {

// The pieces the tab customization popovers are built of, so that a terminal's and a browser
// tab's popover look alike.
inline constexpr int padding = 14;
inline constexpr int sectionSpacing = 12;

void useSecondaryText(QWidget& widget);
// The small caption above a section.
QLabel* sectionLabel(const QString& text, QWidget* parent);
QFrame* divider(QWidget* parent);
// A section's column, its items left-aligned.
QVBoxLayout* stack(QWidget* section, int spacing);
// The card with its rounded border, drawn over the popup's translucent background.
void paintBackground(QWidget& popover);

} // namespace velk::popoverChrome
