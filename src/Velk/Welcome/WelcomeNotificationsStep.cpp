/*
 * Shows one of three blocks under the header, depending on whether notifications are on, off or
 * not asked for yet. The constructor builds all three in a stacked widget, and showBlock picks one
 * from the service's presence and the status held in the welcome model. refreshNotificationStatus
 * reads the service, writes the model and updates the block; the Enable button asks for permission
 * and ends in that same refresh. The constructor shows only what the model already holds, so a
 * fresh reading needs a call to refreshNotificationStatus.
 */
#include "WelcomeNotificationsStep.h"

#include "WelcomeGlassButton.h"
#include "WelcomeNotificationsState.h"
#include "WelcomeStepHeader.h"
#include "WelcomeStyle.h"
#include "WelcomeSymbol.h"
#include "WelcomeText.h"

#include <Velk/Attention/NotificationManager.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Windows/WelcomeTabModel.h>

#include <QHBoxLayout>
#include <QProcess>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// Returns the box, not its layout, so callers reach the layout through box->layout() and cast it
// to QVBoxLayout where they need to align a single widget.
QWidget* column(QWidget* parent, int spacing)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return box;
}

} // namespace

WelcomeNotificationsStep::WelcomeNotificationsStep(WindowSessionModel& window, WelcomeTabModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_blocks(new QStackedWidget(this))
{
    auto* layout = WelcomeStepHeader::stepColumn(
        *this, window,
        {.title = u"Notifications when agents need you"_s,
         .subtitle = u"Agents stop and wait whenever they need you — to approve a plan, confirm a command, or enter a "
                     u"password. Velk notifies you the moment that happens, and you can answer straight from the "
                     u"notification."_s,
         .symbol = u"bell.badge"_s,
         .showsAppIcon = false});

    auto primary = [](Appearance appearance) { return Palette::textPrimary().resolve(appearance); };

    // In the order of WelcomeNotificationsBlock.
    auto* on = new QWidget(m_blocks);
    auto* onRow = new QHBoxLayout(on);
    onRow->setContentsMargins(0, 0, 0, 0);
    onRow->setSpacing(8);
    onRow->addStretch();
    onRow->addWidget(new WelcomeSymbol(u"checkmark.circle.fill"_s, 13, {15, 15},
                                       [](Appearance appearance) { return Palette::positive().resolve(appearance); }, on));
    onRow->addWidget(new WelcomeText(u"Notifications are on"_s, WelcomeStyle::font(13, QFont::DemiBold), primary, on));
    onRow->addStretch();
    m_blocks->addWidget(on);

    QWidget* off = column(m_blocks, 10);
    off->layout()->addWidget(new WelcomeText(u"Notifications are turned off for Velk in Settings."_s,
                                             WelcomeStyle::font(12), &WelcomeStyle::dimmedText, off));
    // Only a desktop whose settings command is known gets a button that opens them.
    if (const std::optional<QStringList> command =
            desktopNotificationSettingsCommand(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
        auto* settings = new WelcomeGlassButton(u"Open Settings"_s, false, false, off);
        // The command is copied into the handler, since the optional it comes from is gone after
        // this block. Its first entry is the program and the rest are arguments; started detached,
        // the settings window does not depend on Velk staying open.
        connect(settings, &QAbstractButton::clicked, this,
                [command = *command] { QProcess::startDetached(command.first(), command.mid(1)); });
        static_cast<QVBoxLayout*>(off->layout())->addWidget(settings, 0, Qt::AlignHCenter);
    }
    // Added with or without the button: leaving the block out would shift the index of the one
    // after it.
    m_blocks->addWidget(off);

    QWidget* askable = column(m_blocks, 10);
    auto* enable = new WelcomeGlassButton(u"Enable Notifications"_s, true, false, askable);
    connect(enable, &QAbstractButton::clicked, this, &WelcomeNotificationsStep::enableNotifications);
    static_cast<QVBoxLayout*>(askable->layout())->addWidget(enable, 0, Qt::AlignHCenter);
    askable->layout()->addWidget(new WelcomeText(u"Your desktop asks for permission once."_s, WelcomeStyle::font(11),
                                                 &WelcomeStyle::dimmedText, askable));
    m_blocks->addWidget(askable);

    // Must run after the blocks are filled, as it reaches only labels that exist at this moment.
    for (int index = 0; index < m_blocks->count(); ++index)
        for (QLabel* label : m_blocks->widget(index)->findChildren<QLabel*>())
            label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_blocks);
    connect(&model, &WelcomeTabModel::notificationStatusChanged, this, &WelcomeNotificationsStep::showBlock);
    showBlock();
}

void WelcomeNotificationsStep::refreshNotificationStatus()
{
    // The model is held through a QPointer, which turns null when the model is destroyed, so a
    // late call does nothing.
    if (!m_model)
        return;
    m_model->setNotificationStatus(NotificationManager::shared().authorizationStatus());
    // Called directly as well as through the model's signal, because the block also depends on
    // whether there is a service, which the stored status does not tell.
    showBlock();
}

void WelcomeNotificationsStep::enableNotifications()
{
    // The answer may come after the page is gone, hence the guarded pointer. The boolean is
    // ignored and the status read again, so the model is filled in one place only.
    NotificationManager::shared().requestAuthorization(
        [self = QPointer<WelcomeNotificationsStep>(this)](bool) {
            if (self)
                self->refreshNotificationStatus();
        });
}

void WelcomeNotificationsStep::showBlock()
{
    if (!m_model)
        return;
    const WelcomeNotificationsBlock block =
        welcomeNotificationsBlock(NotificationManager::shared().hasCenter(), m_model->notificationStatus());
    // The enum value serves as the page index: on is 0, off is 1, askable is 2. A change to the
    // enum's order needs the same change to the order of addWidget calls.
    m_blocks->setCurrentIndex(int(block));
    // A stacked widget otherwise asks for the height of its tallest page, which would leave a gap
    // below a shorter block.
    m_blocks->setFixedHeight(m_blocks->currentWidget()->sizeHint().height());
}

} // namespace velk
