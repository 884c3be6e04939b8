#pragma once

#include <QAccessibleWidget>

class QWidget;

namespace velk {

// A painted button that stands for a state a screen reader must say: one option of several (a
// colour, a layout) that is chosen or not, or a header that shows or hides what lies under it.
// Screen readers see an option as a radio button that is checked while chosen, a disclosure as a
// button that is expanded or collapsed, and a widget that is neither now as a plain button
// (ChoiceAccessible).
class AccessibleChoice {
public:
    enum class Kind { none, option, disclosure };

    virtual Kind choiceKind() const = 0;
    // Chosen (an option) or expanded (a disclosure).
    virtual bool isChosen() const = 0;

    // Registers the factory that reads every widget that is an AccessibleChoice; more calls do nothing.
    static void install();
    // Tells screen readers that the widget's choice may have changed; its ChoiceGroup follows.
    static void announce(QWidget& widget);

protected:
    ~AccessibleChoice() = default;
};

// What screen readers see of an AccessibleChoice; pressing it clicks the button. GUI thread.
class ChoiceAccessible : public QAccessibleWidget {
public:
    ChoiceAccessible(QWidget* widget, const AccessibleChoice& choice);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    const AccessibleChoice& m_choice;
};

} // namespace velk
