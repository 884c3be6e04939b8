/*
 * Declares the lcTriage category for the sources that log to it.
 */
#pragma once

#include <QLoggingCategory>

namespace velk {
Q_DECLARE_LOGGING_CATEGORY(lcTriage)
}
