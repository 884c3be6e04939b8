/*
 * Cuts the last component out of a path without copying text.
 */
#include "PathBaseName.h"

using namespace Qt::StringLiterals;

namespace velk::detect {

QStringView pathBaseName(QStringView path)
{
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == u'/')
        --end;
    if (end == 0)
        return path.isEmpty() ? QStringView() : QStringView(u"/");
    // Without a slash, lastIndexOf gives -1 and start becomes 0. For "/usr/bin/node/", end is 13
    // and start 9, giving "node".
    const qsizetype start = path.first(end).lastIndexOf(u'/') + 1;
    return path.sliced(start, end - start);
}

} // namespace velk::detect
