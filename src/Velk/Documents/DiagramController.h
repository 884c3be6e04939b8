#pragma once

#include <Velk/Sessions/TerminalSession.h>

#include <QObject>
#include <QPointer>

namespace velk {

// The diagram pane of one terminal: shows the terminal's diagram source. Made on first use and
// kept for the terminal's life. GUI thread.
class DiagramController : public QObject {
    Q_OBJECT

public:
    explicit DiagramController(TerminalSession* session, QObject* parent = nullptr)
        : QObject(parent)
        , m_session(session)
    {
    }

    TerminalSession* session() const { return m_session; }

    // Closes the diagram pane.
    void close()
    {
        if (m_session)
            m_session->setDiagramSource(std::nullopt);
    }

private:
    QPointer<TerminalSession> m_session;
};

} // namespace velk
