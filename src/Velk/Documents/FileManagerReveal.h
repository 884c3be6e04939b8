#pragma once

#include <QString>

namespace velk {

// Shows a file selected in the desktop's file manager (org.freedesktop.FileManager1 on the session
// bus); when no file manager answers there, opens the file's folder with the desktop's opener
// instead. Returns at once; GUI thread.
void revealInFileManager(const QString& filePath);

} // namespace velk
