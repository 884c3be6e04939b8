#include <Velk/Browser/WebEngine.h>
#include <Velk/Browser/WebPage.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The shared web profile lives as long as the process and keeps its files where it was made: in a
// folder of its own, not in the HOME of whichever test happens to use it first.
class SharedProfileFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_DATA_HOME", m_folder.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", m_folder.filePath(QStringLiteral("cache")).toLocal8Bit());
        delete velk::WebEngine::shared()->makePage(velk::WebEngine::Profile::shared, nullptr);
        qputenv("XDG_DATA_HOME", savedData);
        qputenv("XDG_CACHE_HOME", savedCache);
    }

private:
    QTemporaryDir m_folder;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new SharedProfileFolder);

} // namespace
