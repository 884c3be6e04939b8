#pragma once

#include <QAbstractButton>

namespace velk {

// The small "xmark" of a row: a 16 × 16 circle, filled only while its row is hovered.
class SidebarCloseButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SidebarCloseButton(QWidget* parent = nullptr);

    void setRowHovered(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool m_rowHovered = false;
};

} // namespace velk
