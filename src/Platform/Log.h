/*
 * Declares the logging category that the platform sources write under.
 */
#pragma once

#include <QLoggingCategory>

namespace velk::platform {
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
}
