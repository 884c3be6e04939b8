/*
 * Makes pages, their profiles and their views. Each new profile passes through configured(), which
 * gives it the download folder and handler and lists it, so that a later setDownloadFolder()
 * reaches it too. Pages either share one named profile or own a fresh one.
 */
#include "QtWebEngineBackend.h"

#include "EngineDownload.h"
#include "EngineWebPage.h"
#include "EngineWebView.h"
#include "GuardedPage.h"

#include <QCoreApplication>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

using namespace Qt::StringLiterals;

namespace velk {

QtWebEngineBackend::QtWebEngineBackend(DownloadHandler onDownload)
    : m_onDownload(std::move(onDownload))
{
}

QWebEngineProfile* QtWebEngineBackend::configured(QWebEngineProfile* profile)
{
    profile->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    profile->setDownloadPath(m_downloadFolder);
    // Entries turn null when a page's own profile is deleted; clearing them here keeps the list
    // from growing with every page.
    m_profiles.removeAll(nullptr);
    m_profiles.append(profile);
    // The handler is captured by copy, so the connection does not need this backend to stay alive.
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [onDownload = m_onDownload](QWebEngineDownloadRequest* request) {
                         auto* download = new EngineDownload(*request);
                         if (onDownload)
                             onDownload(download);
                     });
    return profile;
}

QWebEngineProfile& QtWebEngineBackend::sharedProfile()
{
    // Kept until the application goes; its files are where the environment says when it is made.
    if (!m_sharedProfile)
        m_sharedProfile = configured(new QWebEngineProfile(u"browser"_s, QCoreApplication::instance()));
    return *m_sharedProfile;
}

WebPage* QtWebEngineBackend::makePage(Profile profile, QObject* parent)
{
    // A profile without a name stays off the disk. It has no parent: the EngineWebPage disposes of
    // it after its engine page.
    QWebEngineProfile* own = profile == Profile::fresh ? configured(new QWebEngineProfile()) : nullptr;
    auto* page = new EngineWebPage(own, parent);
    // The callback may hold a bare pointer because EngineWebPage deletes its engine page in its
    // own destructor.
    page->setEnginePage(new GuardedPage(own ? own : &sharedProfile(),
                                        [page](const QString& message) { page->recordConsoleError(message); }));
    return page;
}

WebPage* QtWebEngineBackend::makeBundledPage(QObject* parent)
{
    QWebEngineProfile* own = configured(new QWebEngineProfile());
    auto* page = new EngineWebPage(own, parent);
    // A plain engine page: GuardedPage's refusals do not apply here, and console errors are not
    // recorded.
    page->setEnginePage(new QWebEnginePage(own));
    return page;
}

void QtWebEngineBackend::setDownloadFolder(const QString& folder)
{
    m_downloadFolder = folder;
    for (const QPointer<QWebEngineProfile>& profile : std::as_const(m_profiles))
        if (profile)
            profile->setDownloadPath(folder);
}

QWidget* QtWebEngineBackend::makeView(WebPage& page, QWidget* parent)
{
    // The cast is unchecked, so the page must be one this backend made.
    return new EngineWebView(static_cast<EngineWebPage&>(page), parent);
}

} // namespace velk
