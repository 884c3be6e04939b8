/*
 * Defines the log category; its debug messages are off by default.
 */
#include "Log.h"

namespace velk::documents {
Q_LOGGING_CATEGORY(lcDocuments, "velk.documents", QtInfoMsg)
}
