/*
 * Defines the agent channel's logging category, silent below info level by default.
 */
#include "Log.h"

namespace velk {
Q_LOGGING_CATEGORY(lcAgentChannel, "velk.agentchannel", QtInfoMsg)
}
