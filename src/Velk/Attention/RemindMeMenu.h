#pragma once

#include <QMenu>
#include <QPointer>

namespace velk {

class TerminalSession;

// "Remind Me About This Later": In 1 Hour, This Evening, Tomorrow Morning, Next Week, a divider and
// Pick Time…, each making a reminder about the terminal through the shared session reminder service.
class RemindMeMenu : public QMenu {
    Q_OBJECT

public:
    explicit RemindMeMenu(TerminalSession& session, QWidget* parent = nullptr);

private:
    QPointer<TerminalSession> m_session;
};

} // namespace velk
