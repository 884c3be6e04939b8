#pragma once

#include <QString>

class QBoxLayout;
class QButtonGroup;
class QColor;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace velk {

// The pieces every settings pane is made of: titled sections stacked from the top, wrapping
// explanatory texts in the secondary colour, and lines coloured by their meaning.
namespace settingsForm {

// A point size given against a 13-point body text, for this desktop's body text.
qreal scaledPointSize(qreal points);
// A section with a semibold header; returns the layout its rows go into.
QVBoxLayout* addSection(QBoxLayout& pane, const QString& header);
// A wrapping text of the given point size in the secondary colour.
QLabel* addNote(QBoxLayout& layout, const QString& text, int pointSize);
// Recolours a label's text; an invalid colour goes back to the palette's.
void setTextColour(QLabel& label, const QColor& colour);
// The pane's widgets in a scroll area, top-aligned. The area is no Tab stop of its own: Tab goes
// through the pane's controls, and the area scrolls to show the one the keyboard is on.
QWidget* scrolling(QWidget* pane);
// Makes Tab enter the group of radio buttons at its chosen option (at the first while none is
// chosen), as it leaves the group at once: the arrows move the choice within it. Call once the
// group holds its buttons.
void enterAtChosen(QButtonGroup& group);

} // namespace settingsForm
} // namespace velk
