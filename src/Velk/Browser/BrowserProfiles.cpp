#include "BrowserProfiles.h"

#include "DownloadManager.h"

#include <QCoreApplication>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

using namespace Qt::StringLiterals;

namespace velk::BrowserProfiles {

namespace {

// Every profile's downloads reach the shared list. The engine's own icon loading is off: our icon
// fetch sends no cookies and stops at its size cap, while the engine's reads an icon that never ends
// for as long as its server sends.
QWebEngineProfile* configured(QWebEngineProfile* profile)
{
    profile->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest* download) { DownloadManager::shared().track(download); });
    return profile;
}

} // namespace

QWebEngineProfile& shared()
{
    static QWebEngineProfile* profile = configured(new QWebEngineProfile(u"browser"_s, QCoreApplication::instance()));
    return *profile;
}

QWebEngineProfile* makePrivate(QObject* parent)
{
    return configured(new QWebEngineProfile(parent));
}

} // namespace velk::BrowserProfiles
