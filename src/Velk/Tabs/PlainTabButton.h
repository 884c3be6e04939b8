#pragma once

#include "TabReorderDelegate.h"

#include <Velk/Shell/SelectableTab.h>
#include <Velk/Windows/TabEntry.h>

#include <QToolButton>

#include <optional>

namespace velk {

class WindowSessionModel;

// The welcome tab in the horizontal strip, as a plain checkable button. It stays where it is, and
// like every tab of the strip it is a drop target: a tab dragged over it takes its place. Screen
// readers see it as a page tab named by its text, as every other tab capsule.
class PlainTabButton : public QToolButton, public SelectableTab {
    Q_OBJECT

public:
    PlainTabButton(WindowSessionModel& window, const TabEntry& tab, const QString& title,
                   std::optional<QUuid>& draggedSessionID, QWidget* parent = nullptr);

    bool isSelected() const override;
    void select() override;
    QUuid tabID() const override { return m_tab.id; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    WindowSessionModel& m_window;
    TabEntry m_tab;
    TabReorderDelegate m_dropTarget;
};

} // namespace velk
