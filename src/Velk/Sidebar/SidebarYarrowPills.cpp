#include "SidebarYarrowPills.h"

#include "SidebarModel.h"

#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Yarrow/Changes/ChangesIconPill.h>
#include <Velk/Yarrow/Changes/ChangesPillButton.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Notifications/NotificationsBellButton.h>
#include <Velk/Yarrow/Notifications/NotificationsStore.h>
#include <Velk/Yarrow/Pins/PinsStore.h>

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int symbolSize = 11;
constexpr int horizontalPadding = 8;

// A pill that shows one of the window's screens, drawn filled on accent-tinted glass while that
// screen is shown; pressing it again keeps the screen.
ChangesIconPill* screenPill(WindowSessionModel& window, ViewMode mode, const QString& symbol, const QString& help,
                            QWidget* parent)
{
    auto* pill = new ChangesIconPill(symbol, help, parent);
    pill->setPillWidth(symbolSize + 2 * horizontalPadding);
    QObject::connect(pill, &QAbstractButton::clicked, pill, [&window, mode] { window.setViewMode(mode); });
    const auto follow = [pill, &window, mode, symbol] {
        const bool shown = window.viewMode() == mode;
        pill->setSymbolName(shown ? symbol + u".fill"_s : symbol);
        pill->setTint(shown ? std::optional(Palette::accent().resolve(appearanceOf(pill->palette()))) : std::nullopt);
    };
    QObject::connect(&window, &WindowSessionModel::viewModeChanged, pill, follow);
    follow();
    return pill;
}

} // namespace

SidebarYarrowPills::SidebarYarrowPills(WindowSessionModel& window, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(screenPill(window, ViewMode::updates(), u"newspaper"_s, u"Updates"_s, this));
    row->addWidget(screenPill(window, ViewMode::plan(), u"list.bullet.rectangle"_s, u"Plan"_s, this));
    if (PinsStore::hasShared())
        row->addWidget(new ChangesPillButton(window, this));
    if (NotificationsStore::hasShared()) {
        NotificationsStore& notifications = NotificationsStore::shared();
        row->addWidget(new NotificationsBellButton(notifications, notifications.preference(), this));
    }
    if (YarrowPreference::hasShared()) {
        YarrowPreference& yarrow = YarrowPreference::shared();
        connect(&yarrow, &YarrowPreference::enabledChanged, this, &SidebarYarrowPills::refresh);
        connect(&yarrow, &YarrowPreference::tokenSourceChanged, this, &SidebarYarrowPills::refresh);
    }
    refresh();
}

QList<QWidget*> SidebarYarrowPills::pills() const
{
    QList<QWidget*> widgets;
    for (int index = 0; index < layout()->count(); ++index)
        widgets.append(layout()->itemAt(index)->widget());
    return widgets;
}

void SidebarYarrowPills::refresh()
{
    bool shown = false;
    if (YarrowPreference::hasShared()) {
        const YarrowPreference& yarrow = YarrowPreference::shared();
        shown = SidebarModel::showsYarrowPills(yarrow.enabled(), yarrow.tokenSource().kind);
    }
    setVisible(shown);
}

} // namespace velk
