#pragma once

#include <QString>

namespace velk {

// A byte count for a download's progress line, in 1,024-based megabytes below one gigabyte and in
// gigabytes above: "512 MB", "1.5 GB". Smaller counts still show as megabytes ("0.3 MB").
QString byteCountText(qint64 bytes);

} // namespace velk
