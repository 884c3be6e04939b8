/*
 * Points Qt's process-wide application name and settings path into a temporary folder, then hands
 * out paths and small file helpers. The object must exist before anything asks for the run folder
 * or opens QSettings, so fixtures declare it first.
 */
#pragma once

#include <Velk/AgentChannel/RunFolder.h>
#include <support/TempHome.h>

#include "Printers.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

namespace velk::test {

// A temporary HOME whose XDG folders hold Velk's data and whose settings file takes QSettings.
class AgentTestHome {
public:
    AgentTestHome()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Velk"));
        QCoreApplication::setApplicationName(QStringLiteral("Velk"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.filePath(QStringLiteral(".config")));
    }

    QString path() const { return m_home.path(); }
    QString filePath(const QString& relative) const { return m_home.filePath(relative); }
    QString runDir() const { return runDirectoryPath(); }

    // A file that can't be opened gives the same empty result as an empty file, so tests that care
    // check for existence separately.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool write(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
    }

private:
    TempHome m_home;
};

} // namespace velk::test
