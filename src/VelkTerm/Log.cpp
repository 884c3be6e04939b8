/*
 * Defines the terminal's log category, with debug messages off by default.
 */
#include "Log.h"

namespace velk::term {
Q_LOGGING_CATEGORY(lcTerm, "velk.term", QtInfoMsg)
}
