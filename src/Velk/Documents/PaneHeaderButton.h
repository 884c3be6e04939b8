#pragma once

#include <QFont>
#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QWidget;

namespace velk {

class GlassButton;

// The round glass buttons of a side pane's header: a symbol of 11 in the secondary text colour,
// centred in 26 × 26, with its help text as tooltip.
GlassButton* makePaneHeaderButton(const QString& symbol, QLatin1StringView help, QWidget* parent);
// The row above a side pane's content: the title takes the width the buttons leave.
QHBoxLayout* makePaneHeaderRow(QWidget* title, std::initializer_list<QWidget*> buttons);
// The monospaced 11 of a side pane's title and messages.
QFont paneTitleFont();

} // namespace velk
