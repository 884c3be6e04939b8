/*
 * Applies a choice to the open window and stores it in the settings, and reads the stored tint and
 * the signup address back.
 */
#include "WelcomeChoices.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Tabs/NewTabTint.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QSettings>

using namespace Qt::StringLiterals;

namespace velk::WelcomeChoices {

void chooseLayout(WindowSessionModel& window, bool vertical)
{
    window.setVerticalTabs(vertical);
    QSettings().setValue(WindowSessionModel::verticalTabsKey, vertical);
}

void chooseTint(WindowSessionModel& window, std::optional<sync::TabTint> tint)
{
    window.setThemeTint(tint);
    setNewTabTintDefault(tint);
    // The stored default is for new tabs, so the tabs already open are coloured one by one.
    for (TerminalSession* session : window.terminalSessions())
        session->setTintColorID(tint);
    for (BrowserSession* session : window.browserSessions())
        session->setTintColorID(tint);
}

std::optional<sync::TabTint> storedNewTabTint()
{
    return sync::tabTintFromString(QSettings().value(u"newTab.tint"_s).toString());
}

std::optional<QUrl> signupPageURL()
{
    const QUrl url(qEnvironmentVariable("VELK_SIGNUP_URL").trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"https"_s && url.scheme() != u"http"_s))
        return std::nullopt;
    return url;
}

} // namespace velk::WelcomeChoices
