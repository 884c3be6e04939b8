#pragma once

#include <Velk/Windows/WindowStore.h>

#include <QStringList>

class QWidget;

namespace velk {

// Asks, in a modal dialog over `parent`, whether to close although `programs` still run; true
// for "Close". Cancel, Esc and closing the dialog keep everything open.
bool askToCloseRunningPrograms(QWidget* parent, CloseScope scope, const QStringList& programs);

} // namespace velk
