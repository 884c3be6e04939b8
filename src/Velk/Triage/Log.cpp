/*
 * Defines the velk.triage logging category, with debug messages off by default.
 */
#include "Log.h"

namespace velk {
Q_LOGGING_CATEGORY(lcTriage, "velk.triage", QtInfoMsg)
}
