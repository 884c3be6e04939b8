#pragma once

#include <QObject>

namespace velk {

// Shift+F10 opens the menu of the focused control, as the Menu key does: the window system turns
// that key into a menu request, but not the other one, which keyboards without a Menu key need.
// Installed once on the application; GUI thread.
class ContextMenuKey : public QObject {
    Q_OBJECT

public:
    explicit ContextMenuKey(QObject* parent = nullptr);
    ~ContextMenuKey() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velk
