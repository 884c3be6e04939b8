/*
 * Defines the logging category velk.window, which by default starts at info level.
 */
#include "Log.h"

namespace velk {
Q_LOGGING_CATEGORY(lcWindowView, "velk.window", QtInfoMsg)
}
