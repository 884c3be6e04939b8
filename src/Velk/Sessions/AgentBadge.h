#pragma once

#include <VelkDetect/AgentKind.h>

#include <QWidget>

namespace velk {

// The small round badge that tells which agent runs in a terminal: the agent's image on a tinted
// disc, with the agent's name as its tooltip. Paints with the palette of the appearance it sits in.
class AgentBadge : public QWidget {
    Q_OBJECT

public:
    explicit AgentBadge(detect::AgentKind kind, QWidget* parent = nullptr);

    detect::AgentKind kind() const { return m_kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    detect::AgentKind m_kind;
};

} // namespace velk
