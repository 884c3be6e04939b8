#pragma once

#include <QString>
#include <QtGlobal>

namespace velk {

// The tag a log line carries in front of its text: "[Velk] " for the application's categories
// ("velk.*"), "[Yarrow] " for the web client ("yarrow.*"), nothing for the cloud-sync lines.
QString logTagForCategory(const char* category);

// Installs the process-wide handler that writes each line to standard error with its tag.
void installLogMessageHandler();

} // namespace velk
