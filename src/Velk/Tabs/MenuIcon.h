#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace velk {

// A bundled symbol as a menu item's icon, in the colour of the menu's text.
QIcon menuIcon(const QString& symbolName, const QWidget& menu);

} // namespace velk
