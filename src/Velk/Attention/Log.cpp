/*
 * Defines the attention code's logging category, with info messages and above enabled by default.
 */
#include "Log.h"

namespace velk {
Q_LOGGING_CATEGORY(lcAttention, "velk.attention", QtInfoMsg)
}
