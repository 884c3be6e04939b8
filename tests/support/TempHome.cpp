/*
 * Points HOME and the XDG variables at a temporary folder and keeps their earlier values for the
 * destructor to put back. Each home's path also goes into a process-wide list, which outlives the
 * objects so that removeRecreatedHomes can find the folders later.
 */
#include "TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace velk::test {

namespace {

QStringList& homesMade()
{
    static QStringList paths;
    return paths;
}

} // namespace

TempHome::TempHome()
{
    homesMade().append(m_dir.path());
    set("HOME", m_dir.path());
    set("XDG_CONFIG_HOME", filePath(u".config"_s));
    set("XDG_DATA_HOME", filePath(u".local/share"_s));
    set("XDG_CACHE_HOME", filePath(u".cache"_s));
    set("XDG_RUNTIME_DIR", filePath(u"run"_s));
    // The XDG specification wants the runtime folder open to its owner alone, mode 0700; set() has
    // just created it.
    QFile::setPermissions(filePath(u"run"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Settings go where the application's would, inside this home.
    QCoreApplication::setOrganizationName(u"Velk"_s);
    QCoreApplication::setApplicationName(u"Velk"_s);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, filePath(u".config"_s));
}

TempHome::~TempHome()
{
    // No value means the variable was unset before, which differs from set but empty.
    for (const auto& [name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

void TempHome::removeRecreatedHomes()
{
    for (const QString& path : std::as_const(homesMade()))
        QDir(path).removeRecursively();
}

QString TempHome::path() const
{
    return m_dir.path();
}

QString TempHome::filePath(const QString& relative) const
{
    return m_dir.filePath(relative);
}

void TempHome::set(const char* name, const QString& value)
{
    // Only the first call for a name saves, so setting it again cannot replace the original value.
    if (!m_saved.count(name)) {
        m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                        : std::nullopt;
    }
    QDir().mkpath(value);
    qputenv(name, value.toLocal8Bit());
}

} // namespace velk::test
