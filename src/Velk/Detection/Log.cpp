/*
 * Defines the detection log category, with debug messages off by default.
 */
#include "Log.h"

namespace velk {
Q_LOGGING_CATEGORY(lcDetection, "velk.detection", QtInfoMsg)
}
