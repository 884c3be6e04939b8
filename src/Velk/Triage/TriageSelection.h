#pragma once

#include <QList>
#include <QUuid>

#include <optional>

namespace velk {

// Which waiting terminal the triage screen shows. The screen never removes a card itself: the
// selection is corrected only when it appears and when the number of waiting sessions changes, so a
// current session that stops waiting while another starts leaves it stale and the first card shows.
// Each function takes the ids of the waiting sessions in their listed order.
class TriageSelection {
public:
    std::optional<QUuid> currentSessionId() const { return m_currentSessionId; }

    // Position of the shown card: the current session's, else the first.
    int currentIndex(const QList<QUuid>& waiting) const;
    // +1 or -1, wrapping at both ends.
    void move(int by, const QList<QUuid>& waiting);
    void appear(const QList<QUuid>& waiting);
    void select(const QUuid& sessionId) { m_currentSessionId = sessionId; }
    // The oldest waiting session becomes current when the current one no longer waits.
    void waitingCountChanged(const QList<QUuid>& waiting);

private:
    std::optional<QUuid> m_currentSessionId;
};

} // namespace velk
