/*
 * Defines the sessions' logging category, which leaves debug messages off by default.
 */
#include "Log.h"

namespace velk {
Q_LOGGING_CATEGORY(lcSessions, "velk.sessions", QtInfoMsg)
}
