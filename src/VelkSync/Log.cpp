/*
 * Defines the module's logging category, which by default drops debug messages and lets info and
 * above through.
 */
#include "Log.h"

namespace velk::sync {
Q_LOGGING_CATEGORY(lcSync, "velk.sync", QtInfoMsg)
}
