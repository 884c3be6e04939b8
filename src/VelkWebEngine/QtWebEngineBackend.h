#pragma once

#include <Velk/Browser/WebEngine.h>

#include <QDir>
#include <QList>
#include <QPointer>

class QWebEngineProfile;

namespace velk {

// The web engine behind the application's pages and views: its profiles, every download of which
// goes to the application's handler. The engine's own icon loading is off: the application's icon
// fetch sends no cookies and stops at its size cap, while the engine's reads an icon that never ends
// for as long as its server sends. GUI thread.
class QtWebEngineBackend : public WebEngine {
public:
    explicit QtWebEngineBackend(DownloadHandler onDownload);

    WebPage* makePage(Profile profile, QObject* parent) override;
    WebPage* makeBundledPage(QObject* parent) override;
    QWidget* makeView(WebPage& page, QWidget* parent) override;
    void setDownloadFolder(const QString& folder) override;

private:
    QWebEngineProfile* configured(QWebEngineProfile* profile);
    QWebEngineProfile& sharedProfile();

    DownloadHandler m_onDownload;
    QWebEngineProfile* m_sharedProfile = nullptr;
    // Every profile made, the private ones while they last.
    QList<QPointer<QWebEngineProfile>> m_profiles;
    // Until told otherwise, a folder that answers: the profiles' own default is in the home folder,
    // which may be on a mount that stopped answering.
    QString m_downloadFolder = QDir::tempPath();
};

} // namespace velk
