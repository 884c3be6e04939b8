/*
 * Defines the tabs' logging category, which drops debug messages unless logging rules enable them.
 */
#include "Log.h"

namespace velk {
Q_LOGGING_CATEGORY(lcTabs, "velk.tabs", QtInfoMsg)
}
