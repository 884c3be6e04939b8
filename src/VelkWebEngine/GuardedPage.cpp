/*
 * Answers the engine's callbacks for a page without showing anything to the user. Script dialogs
 * return at once as if dismissed, window and file requests come back empty, and navigations are
 * decided by WebPage's list of schemes.
 */
#include "GuardedPage.h"

#include <Velk/Browser/WebPage.h>

namespace velk {

GuardedPage::GuardedPage(QWebEngineProfile* profile, std::function<void(const QString&)> onConsoleError)
    : QWebEnginePage(profile)
    , m_onConsoleError(std::move(onConsoleError))
{
}

bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool)
{
    return WebPage::isLoadableScheme(url.scheme());
}

QWebEnginePage* GuardedPage::createWindow(WebWindowType)
{
    return nullptr;
}

QStringList GuardedPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&)
{
    return {};
}

void GuardedPage::javaScriptAlert(const QUrl&, const QString&)
{
}

bool GuardedPage::javaScriptConfirm(const QUrl&, const QString&)
{
    return false;
}

bool GuardedPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
    return false;
}

void GuardedPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int, const QString&)
{
    // Warnings and plain log messages are dropped, and the callback may be empty.
    if (level == ErrorMessageLevel && m_onConsoleError)
        m_onConsoleError(message);
}

} // namespace velk
