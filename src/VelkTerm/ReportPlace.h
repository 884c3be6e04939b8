#pragma once

#include "LineNumber.h"

#include <QMetaType>
#include <QStringList>

namespace velk::term {

// Where the screen stood when a program reported something (the shell, its folder as it shows its
// prompt): the receiver runs on another thread, after the emulator may have taken in what followed
// the report (the next command's echo, a wipe, that command's output).
struct ReportPlace {
    LineNumber cursorLine;
    quint64 screenErasures = 0;
    bool alternate = false;
    // The rows below the cursor's, top first, as lineText() gave them then.
    QStringList rowsBelow;
};

} // namespace velk::term

Q_DECLARE_METATYPE(velk::term::ReportPlace)
