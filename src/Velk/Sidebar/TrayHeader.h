#pragma once

#include <QAbstractButton>

namespace velk {

// The background tray's header line: a chevron (right when collapsed, down when expanded),
// "Background", and the number of terminals in a small capsule. The whole line takes clicks.
class TrayHeader : public QAbstractButton {
    Q_OBJECT

public:
    explicit TrayHeader(QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    void setExpanded(bool expanded);
    bool expanded() const { return m_expanded; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count = 0;
    bool m_expanded = false;
};

} // namespace velk
