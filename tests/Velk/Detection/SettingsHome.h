#pragma once

#include <support/TempHome.h>

#include <QCoreApplication>
#include <QSettings>

namespace velk::test {

// A temporary home whose settings file is the one a default-made QSettings reads and writes, as in
// the application (organisation and application "Velk").
class SettingsHome : public TempHome {
public:
    SettingsHome()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Velk"));
        QCoreApplication::setApplicationName(QStringLiteral("Velk"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, filePath(QStringLiteral(".config")));
    }
};

} // namespace velk::test
