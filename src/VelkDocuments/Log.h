/*
 * Declares the log category that Log.cpp defines, for logging calls.
 */
#pragma once

#include <QLoggingCategory>

namespace velk::documents {
Q_DECLARE_LOGGING_CATEGORY(lcDocuments)
}
