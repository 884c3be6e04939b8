#pragma once

#include <QAbstractButton>

namespace velk {

// The "xmark" of a tab capsule: an 18 × 18 circle, filled only while its tab is hovered.
class TabCloseButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int side = 18;

    explicit TabCloseButton(QWidget* parent = nullptr);

    void setTabHovered(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool m_tabHovered = false;
};

} // namespace velk
