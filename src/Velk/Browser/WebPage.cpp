#include "WebPage.h"

using namespace Qt::StringLiterals;

namespace velk {

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
}

WebPage::~WebPage()
{
    Q_EMIT closing();
}

bool WebPage::isLoadableScheme(const QString& scheme)
{
    static const QStringList schemes{u"http"_s, u"https"_s, u"file"_s, u"about"_s, u"data"_s, u"blob"_s};
    return schemes.contains(scheme.toLower());
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool)
{
    return isLoadableScheme(url.scheme());
}

QWebEnginePage* WebPage::createWindow(WebWindowType)
{
    return nullptr;
}

QStringList WebPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&)
{
    return {};
}

void WebPage::javaScriptAlert(const QUrl&, const QString&)
{
}

bool WebPage::javaScriptConfirm(const QUrl&, const QString&)
{
    return false;
}

bool WebPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
    return false;
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int, const QString&)
{
    if (level != ErrorMessageLevel)
        return;
    ++m_consoleErrorCount;
    m_lastConsoleError = message;
}

} // namespace velk
