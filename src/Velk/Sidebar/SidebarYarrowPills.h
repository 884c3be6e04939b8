#pragma once

#include <QWidget>

namespace velk {

class WindowSessionModel;

// The sidebar's row of Yarrow controls, in this order: the Updates, Plan and Changes pills, each of
// which shows its screen in the window, and the notifications bell. Shown while the integration is on
// and has credentials; the credentials are looked up again only when they or the switch change,
// since the keyring may be slow to answer.
class SidebarYarrowPills : public QWidget {
    Q_OBJECT

public:
    explicit SidebarYarrowPills(WindowSessionModel& window, QWidget* parent = nullptr);

    // The pills in their order, the bell last.
    QList<QWidget*> pills() const;

private:
    void refresh();
};

} // namespace velk
