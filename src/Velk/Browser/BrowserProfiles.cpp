#include "BrowserProfiles.h"

#include "DownloadManager.h"

#include <QCoreApplication>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

using namespace Qt::StringLiterals;

namespace velk::BrowserProfiles {

namespace {

QWebEngineProfile* withDownloads(QWebEngineProfile* profile)
{
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest* download) { DownloadManager::shared().track(download); });
    return profile;
}

} // namespace

QWebEngineProfile& shared()
{
    static QWebEngineProfile* profile = withDownloads(new QWebEngineProfile(u"browser"_s, QCoreApplication::instance()));
    return *profile;
}

QWebEngineProfile* makePrivate(QObject* parent)
{
    return withDownloads(new QWebEngineProfile(parent));
}

} // namespace velk::BrowserProfiles
