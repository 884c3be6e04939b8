/*
 * Lays out the signup page: the shared header and, when a signup address is configured, a button
 * that opens it in the desktop's browser. No email address is entered or handled here.
 */
#include "WelcomeSignupStep.h"

#include "WelcomeChoices.h"
#include "WelcomeGlassButton.h"
#include "WelcomeStepHeader.h"

#include <QDesktopServices>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

WelcomeSignupStep::WelcomeSignupStep(WindowSessionModel& window, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = WelcomeStepHeader::stepColumn(
        *this, window,
        {.title = u"One email when updates ship"_s,
         .subtitle = u"Velk is moving fast. Leave your email on the site and you'll get a single email when a new "
                     u"version is out — nothing else."_s,
         .symbol = u"envelope"_s,
         .showsAppIcon = false});
    // The address is read once, while the page is built, and copied into the handler because
    // `page` does not outlive this block.
    if (const std::optional<QUrl> page = WelcomeChoices::signupPageURL()) {
        auto* subscribe = new WelcomeGlassButton(u"Subscribe"_s, true, false, this);
        connect(subscribe, &QAbstractButton::clicked, this, [page = *page] { QDesktopServices::openUrl(page); });
        layout->addWidget(subscribe, 0, Qt::AlignHCenter);
    }
}

} // namespace velk
