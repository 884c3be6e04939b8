#pragma once

#include <QAbstractButton>

#include <functional>

namespace velk {

// One choice of the layout switcher: a symbol in a 22 × 18 capsule, filled and in the primary
// text colour while its layout is the window's.
class LayoutSwitcherButton : public QAbstractButton {
    Q_OBJECT

public:
    LayoutSwitcherButton(QString symbolName, std::function<bool()> selected, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbolName;
    std::function<bool()> m_selected;
};

} // namespace velk
