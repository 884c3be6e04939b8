/*
 * Declares the log category for sources that write terminal messages.
 */
#pragma once

#include <QLoggingCategory>

namespace velk::term {
Q_DECLARE_LOGGING_CATEGORY(lcTerm)
}
