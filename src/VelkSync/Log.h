/*
 * Declares the logging category defined in Log.cpp, so that other sources can log through it.
 */
#pragma once

#include <QLoggingCategory>

namespace velk::sync {
Q_DECLARE_LOGGING_CATEGORY(lcSync)
}
