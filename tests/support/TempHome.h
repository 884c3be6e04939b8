#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace velk::test {

// A temporary HOME with XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR inside it,
// for the lifetime of the object; the previous values come back in the destructor. QSettings
// objects made meanwhile read and write Velk's settings file inside it.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const;
    QString filePath(const QString& relative) const;

    // Removes again the folders of this process's homes that something recreated after they were
    // gone: the web engine's shared profile keeps writing its cache into the first home it saw until
    // the application object goes. Called once that has gone.
    static void removeRecreatedHomes();

private:
    void set(const char* name, const QString& value);

    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

} // namespace velk::test
