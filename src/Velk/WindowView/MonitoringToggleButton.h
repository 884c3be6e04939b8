#pragma once

#include <Velk/AnswerSurface/GlassButton.h>

#include <QPointer>

namespace velk {

class TerminalSession;

// The bell in a terminal's top-right corner: mutes the triage assistant for this terminal, or
// resumes it, through the session; shows which by its symbol, colour and help text.
class MonitoringToggleButton : public GlassButton {
    Q_OBJECT

public:
    static constexpr int side = 26;

    explicit MonitoringToggleButton(TerminalSession& session, QWidget* parent = nullptr);

private:
    void showState();

    QPointer<TerminalSession> m_session;
};

} // namespace velk
