#pragma once

#include <QToolButton>

namespace velk {

// A plain tool button reached with Tab, never taken by a click, that shows the focus ring while the
// keyboard is on it.
class RingedToolButton : public QToolButton {
public:
    explicit RingedToolButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velk
