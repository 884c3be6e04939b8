/*
 * Defines the app's logging category, with debug messages off by default.
 */
#include "Log.h"

namespace velk {
Q_LOGGING_CATEGORY(lcApp, "velk.app", QtInfoMsg)
}
