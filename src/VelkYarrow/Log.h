/*
 * Declares the logging category for the sources that log through it.
 */
#pragma once

#include <QLoggingCategory>

namespace velk::yarrow {
Q_DECLARE_LOGGING_CATEGORY(lcYarrow)
}
