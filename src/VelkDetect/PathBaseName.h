#pragma once

#include <QStringView>

namespace velk::detect {

// The last component of a path: the text after the last "/", trailing slashes ignored; a text
// without "/" is its own base name, and a path of slashes only is "/". The result views into path.
QStringView pathBaseName(QStringView path);

} // namespace velk::detect
