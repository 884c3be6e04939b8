/*
 * Defines the platform logging category, with debug messages off by default.
 */
#include "Log.h"

namespace velk::platform {
Q_LOGGING_CATEGORY(lcPlatform, "velk.platform", QtInfoMsg)
}
