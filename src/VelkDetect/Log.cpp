/*
 * Defines the velk.detect logging category, with debug messages off by default.
 */
#include "Log.h"

namespace velk::detect {
Q_LOGGING_CATEGORY(lcDetect, "velk.detect", QtInfoMsg)
}
