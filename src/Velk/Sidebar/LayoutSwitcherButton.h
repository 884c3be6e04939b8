#pragma once

#include <Velk/Shell/AccessibleChoice.h>

#include <QAbstractButton>

#include <functional>

namespace velk {

// One choice of the layout switcher: a symbol in a 22 × 18 capsule, filled and in the primary
// text colour while its layout is the window's, which screen readers hear as a checked option.
class LayoutSwitcherButton : public QAbstractButton, public AccessibleChoice {
    Q_OBJECT

public:
    LayoutSwitcherButton(QString symbolName, std::function<bool()> selected, QWidget* parent = nullptr);

    Kind choiceKind() const override { return Kind::option; }
    bool isChosen() const override { return m_selected(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbolName;
    std::function<bool()> m_selected;
};

} // namespace velk
