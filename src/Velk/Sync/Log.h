#pragma once

#include <QLoggingCategory>

namespace velk {
// The phone companion's sync: its lines carry no tag.
Q_DECLARE_LOGGING_CATEGORY(lcCloudSync)
}
