#include "WebEngine.h"

#include "DownloadManager.h"
#include "QuietWebEngineMessages.h"

#include <Velk/App/Log.h>

#include <QCoreApplication>
#include <QLibrary>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// The library's one entry point; see src/VelkWebEngine/EntryPoint.cpp.
using MakeEngine = WebEngine* (*)(WebEngine::DownloadHandler);
constexpr auto entryPoint = "velkMakeWebEngine";

// The library that came with this executable: the installed one for an installed velk-app, else
// the build tree's, so that a build never loads an older installation's library or the reverse.
QString libraryPath()
{
    if (QCoreApplication::applicationDirPath() == QStringLiteral(VELK_INSTALLED_BINARY_DIR))
        return QStringLiteral(VELK_WEB_ENGINE_INSTALLED_PATH);
    return QStringLiteral(VELK_WEB_ENGINE_BUILD_PATH);
}

struct LoadedEngine {
    WebEngine* engine = nullptr;
    std::optional<QString> failure;
};

LoadedEngine& loaded()
{
    static LoadedEngine state;
    return state;
}

LoadedEngine load()
{
    QLibrary library(libraryPath());
    // The engine and its threads stay until the process ends.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    quietWebEngineOpenGLMessages();
    auto make = reinterpret_cast<MakeEngine>(library.resolve(entryPoint));
    if (!make)
        return {nullptr, u"The web engine could not be loaded: "_s + library.errorString()};
    return {make([](WebDownload* download) { DownloadManager::shared().track(download); }), std::nullopt};
}

} // namespace

WebEngine* WebEngine::shared()
{
    LoadedEngine& state = loaded();
    if (!state.engine && !state.failure) {
        state = load();
        if (state.failure)
            qCWarning(lcApp).noquote() << *state.failure;
    }
    return state.engine;
}

std::optional<QString> WebEngine::loadFailure()
{
    return loaded().failure;
}

} // namespace velk
