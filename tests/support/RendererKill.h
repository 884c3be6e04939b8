#pragma once

#include <QList>

namespace velk::test {

// The web engine's renderer processes started by this process (any depth below it): the processes
// that draw its pages.
QList<int> rendererProcesses();

// Kills every one of them at once, as the kernel's out-of-memory killer or a user's kill -9 would;
// returns how many there were.
int killRenderers();

} // namespace velk::test
