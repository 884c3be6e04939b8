#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace velk {

class SidebarRow;

// One titled group of rows ("Review", "Active", "Idle"). Hidden while empty, so it then takes
// neither space nor drops. A tab dropped on it (outside its rows) goes to the pin action.
class SidebarSection : public QWidget {
    Q_OBJECT

public:
    SidebarSection(const QString& title, std::function<bool(const QStringList&)> onPin, QWidget* parent = nullptr);

    // Shows these rows in this order; rows it held before and not now are left to their new owner.
    void setRows(const QList<SidebarRow*>& rows);
    const QList<SidebarRow*>& rows() const { return m_rows; }
    QLabel& header() const { return *m_header; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::function<bool(const QStringList&)> m_onPin;
    QLabel* m_header = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QList<SidebarRow*> m_rows;
};

} // namespace velk
