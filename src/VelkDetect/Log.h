/*
 * Declares the lcDetect logging category for sources that log under it.
 */
#pragma once

#include <QLoggingCategory>

namespace velk::detect {
Q_DECLARE_LOGGING_CATEGORY(lcDetect)
}
