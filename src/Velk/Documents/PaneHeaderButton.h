#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace velk {

class GlassButton;

// The round glass buttons of a side pane's header: a symbol of 11 in the secondary text colour,
// centred in 26 × 26, with its help text as tooltip.
GlassButton* makePaneHeaderButton(const QString& symbol, QLatin1StringView help, QWidget* parent);
// The monospaced 11 of a side pane's title and messages.
QFont paneTitleFont();

} // namespace velk
