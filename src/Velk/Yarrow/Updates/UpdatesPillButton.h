#pragma once

#include <Velk/Shell/SelectableTab.h>
#include <Velk/Yarrow/Changes/ChangesIconPill.h>

#include <QDateTime>

#include <functional>

namespace velk {

class WindowSessionModel;
class YarrowPreference;

// The window's glass pill that shows the Updates screen: an icon, filled and on accent-tinted glass
// while the screen shows, with a small attention dot after it while the last digest shown is dated
// before today. The dot is worked out again whenever the pill is refreshed; no timer runs for it.
class UpdatesPillButton : public ChangesIconPill, public SelectableTab {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    UpdatesPillButton(
        WindowSessionModel& window, YarrowPreference& preference, Clock clock = {}, QWidget* parent = nullptr);

    bool isActive() const;
    // Screen readers see a page tab, selected while its screen shows.
    bool isSelected() const override { return isActive(); }
    void select() override { click(); }
    bool hasUnseenDigest() const { return m_dot; }
    void showUpdates();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    WindowSessionModel& m_window;
    YarrowPreference& m_preference;
    Clock m_clock;
    bool m_dot = false;
};

} // namespace velk
