#pragma once

#include "TriageSelection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>

namespace velk {

class TerminalSession;
class WindowSessionModel;

// What a window's triage screen shows, free of any widget: the empty view for a window without
// terminals, the orbs when none of them waits, and otherwise one card at a time, oldest first, with
// its position. It moves between cards, dismisses or opens the shown one, and follows every change
// of the window's terminals' attention. The selection lives from appear() to disappear(): each
// return to the screen starts afresh, on the card a clicked notification asked for if there was
// one. GUI thread.
class TriagePresenter : public QObject {
    Q_OBJECT

public:
    enum class Content { emptyTriage, inboxZero, cards };

    explicit TriagePresenter(WindowSessionModel& windowModel, QObject* parent = nullptr);

    Content content() const;
    QList<TerminalSession*> waitingSessions() const;
    int currentIndex() const;
    // The session whose card is shown, or null when none waits.
    TerminalSession* shownSession() const;
    QString positionText() const;
    static QString positionText(int current, int total);
    // Whether the previous and next buttons show.
    bool canNavigate() const;

    void appear();
    void disappear();
    // +1 or -1, wrapping.
    void move(int by);
    // Shows this terminal's card when it waits; otherwise the selection stays.
    void select(const QUuid& sessionId);
    void dismissShown();
    // Leaves the screen for the terminal's tab; its question keeps waiting.
    void openSession(const QUuid& sessionId);

Q_SIGNALS:
    // Anything shown may have changed.
    void changed();

private:
    QList<QUuid> waitingIds() const;
    void watchSessions();
    void reconsider();

    WindowSessionModel& m_windowModel;
    TriageSelection m_selection;
    bool m_appeared = false;
    qsizetype m_waitingCount = 0;
    // The context of the connections to each terminal's attention.
    std::unique_ptr<QObject> m_sessionWatches;
};

} // namespace velk
