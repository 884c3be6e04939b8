/*
 * Defines the shared logging category, with messages from info level upward enabled by default.
 */
#include "Log.h"

namespace velk::yarrow {
Q_LOGGING_CATEGORY(lcYarrow, "yarrow.client", QtInfoMsg)
}
