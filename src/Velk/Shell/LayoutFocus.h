#pragma once

class QLayout;

namespace velk {

// Keeps the keyboard in place across a layout whose widgets are made again: the place of the
// widget the keyboard is on before, and the control at that place (or the nearest one before it)
// after. GUI thread.
namespace layoutFocus {

// The place in `layout` of the widget the keyboard is on, or -1.
int focusedIndex(const QLayout& layout);

// Puts the keyboard on the control at `index`, or the nearest one before it; nothing for -1.
void restore(const QLayout& layout, int index);

} // namespace layoutFocus

} // namespace velk
