#pragma once

#include <QObject>

class QWidget;

namespace velk {

class WindowSessionModel;

// Makes a whole tab list a drop target: a tab of another window dropped on the list, outside the
// targets inside it, moves to the end of this window's tabs. Only drags from this process that
// carry tab data are taken. Lives as long as the list. GUI thread.
class TabContainerDropDelegate : public QObject {
    Q_OBJECT

public:
    TabContainerDropDelegate(WindowSessionModel& windowModel, QWidget& list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowSessionModel& m_windowModel;
};

} // namespace velk
