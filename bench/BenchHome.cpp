/*
 * Redirects the process's home and XDG folders into a temporary directory, and publishes the
 * services held by BenchServices through their shared pointers.
 */
#include "BenchHome.h"

#include <Velk/AgentChannel/RunFolder.h>
#include <Velk/Detection/NetworkLLMBackendFactory.h>

#include <QDir>
#include <QFile>

#include <string_view>

namespace velk::bench {

BenchHome::BenchHome()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        // The view compares characters, not pointers: HOME becomes the temporary directory itself,
        // XDG_CACHE_HOME its subfolder of that name.
        const QString path =
            name == std::string_view("HOME") ? m_dir.path() : m_dir.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        // Qt complains about a runtime folder that others can access.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, path.toLocal8Bit());
    }
}

BenchServices::BenchServices()
    : m_persistence(velkDataPath())
    , m_preference(m_keychain, {})
    , m_localLLM(m_preference, std::make_unique<NetworkLLMBackendFactory>())
{
    SessionPersistence::setShared(&m_persistence);
    LLMPreference::setShared(&m_preference);
    LocalLLM::setShared(&m_localLLM);
}

BenchServices::~BenchServices()
{
    // Cleared while the members still exist, so no shared pointer dangles.
    LocalLLM::setShared(nullptr);
    LLMPreference::setShared(nullptr);
    SessionPersistence::setShared(nullptr);
}

} // namespace velk::bench
