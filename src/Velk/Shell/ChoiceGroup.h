#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

namespace velk {

// Painted options of one choice (AccessibleChoice widgets: colours, layouts) as the keyboard knows
// a group of radio buttons: Tab stops only at the chosen option (at the first while none is
// chosen), and the arrow keys move to the option beside it and choose it, as a click would. The
// Tab stop follows the choice whenever an option announces it (AccessibleChoice::announce).
// Parented to the options' common owner; GUI thread.
class ChoiceGroup : public QObject {
    Q_OBJECT

public:
    // The options in their order on screen.
    ChoiceGroup(const QList<QAbstractButton*>& options, QObject* parent);

    // Puts the Tab stop on the chosen option.
    void refresh();
    // The group of an option, if it has one, refreshed.
    static void follow(QWidget& option);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Option {
        QPointer<QAbstractButton> button;
        // How the option takes the keyboard when it is the group's Tab stop.
        int policy;
    };
    QList<Option> m_options;
};

} // namespace velk
