#pragma once

#include <QObject>

namespace velk {

// Names every button without a text by its help text, application-wide: what a screen reader says
// for an icon-only button is what the pointer's tool tip says. A name a button sets itself stays.
// Installed once on the application; GUI thread.
class HelpTextNames : public QObject {
    Q_OBJECT

public:
    explicit HelpTextNames(QObject* parent = nullptr);
    ~HelpTextNames() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velk
