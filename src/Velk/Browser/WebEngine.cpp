/*
 * Loads the web engine's library on the first call to WebEngine::shared(), and keeps either the
 * engine or the reason for failure for the rest of the process. New engines are wired to
 * DownloadManager, which receives each download and supplies the folder.
 */
#include "WebEngine.h"

#include "DownloadManager.h"
#include "QuietWebEngineMessages.h"

#include <Platform/BundledLibrary.h>
#include <Velk/App/Log.h>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// The library's one entry point; see src/VelkWebEngine/EntryPoint.cpp.
using MakeEngine = WebEngine* (*)(WebEngine::DownloadHandler);
constexpr auto entryPoint = "velkMakeWebEngine";

// Both members empty means loading has not been tried; afterwards one of them is set.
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
    // Must come before the library is resolved, as the messages to be dropped are printed while it
    // loads.
    quietWebEngineOpenGLMessages();
    const auto make = platform::resolveBundled(QStringLiteral(VELK_WEB_ENGINE_BUILD_PATH), entryPoint);
    if (!make)
        return {nullptr, u"The web engine could not be loaded: "_s + make.error()};
    // The cast is unchecked, so MakeEngine must match the signature the library exports.
    WebEngine* engine =
        reinterpret_cast<MakeEngine>(*make)([](WebDownload* download) { DownloadManager::shared().track(download); });
    engine->setDownloadFolder(DownloadManager::writingFolder());
    return {engine, std::nullopt};
}

} // namespace

WebEngine* WebEngine::shared()
{
    LoadedEngine& state = loaded();
    // A recorded failure also stops a retry, so a failed load is logged once and later calls
    // return null at once.
    if (!state.engine && !state.failure) {
        state = load();
        if (state.failure)
            qCWarning(lcApp).noquote() << *state.failure;
    }
    return state.engine;
}

std::optional<QString> WebEngine::loadFailure()
{
    // Only reads the state and never starts a load, so it is empty before the first shared().
    return loaded().failure;
}

} // namespace velk
