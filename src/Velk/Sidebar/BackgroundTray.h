#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace velk {

class EasedValue;
class SidebarRow;
class TrayHeader;

// The collapsible "Background" section at the foot of the sidebar: a header with the number of
// background terminals that toggles the rows, and the rows (never dragged) while expanded. A tab
// dropped anywhere on it goes to the pin action; the tray stays as it is on a drop. The first time
// it ever has terminals it opens by itself.
class BackgroundTray : public QWidget {
    Q_OBJECT

public:
    BackgroundTray(std::function<bool(const QStringList&)> onDrop, QWidget* parent = nullptr);

    void setRows(const QList<SidebarRow*>& rows);
    const QList<SidebarRow*>& rows() const { return m_rows; }
    TrayHeader& header() const { return *m_header; }
    // How far the rows are shown: 0 collapsed, 1 open, between while a click's 0.15 s ease runs.
    const EasedValue& openness() const { return *m_openness; }

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Only a click on the header turns the chevron slowly; the first reveal is not animated.
    void applyCollapsed(bool animated = false);
    void showOpenness(qreal openness);

    std::function<bool(const QStringList&)> m_onDrop;
    TrayHeader* m_header = nullptr;
    QWidget* m_rowsBox = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    EasedValue* m_openness = nullptr;
    QList<SidebarRow*> m_rows;
};

} // namespace velk
