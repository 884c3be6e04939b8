#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

namespace velk {

class ChosenOption;

// What screen readers see of a ChosenOption: a radio button, checked while its option is the one
// chosen, whose press action clicks it, so that it acts as a click from the pointer or keyboard does.
// Created by Qt's accessibility factory once install() has run; GUI thread.
class ChosenOptionAccessible : public QAccessibleWidget {
public:
    ChosenOptionAccessible(QAbstractButton* button, ChosenOption& option);

    // Registers the factory; once per process is enough, more calls do nothing.
    static void install();

    // The widget's accessible name, else the button's text.
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    ChosenOption& m_option;
};

} // namespace velk
