/*
 * Defines the category; by default messages below info level stay off.
 */
#include "Log.h"

namespace velk {
Q_LOGGING_CATEGORY(lcCloudSync, "velk.cloudsync", QtInfoMsg)
}
