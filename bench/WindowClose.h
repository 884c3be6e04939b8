#pragma once

#include <QtGlobal>

// Asks every top-level X window of a process to close, as a window manager's close button does
// (WM_DELETE_WINDOW); the process then quits in its own way. Returns how many windows were asked.
int closeWindowsOf(qint64 pid);
