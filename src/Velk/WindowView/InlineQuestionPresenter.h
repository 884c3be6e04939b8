#pragma once

#include <Velk/Detection/AttentionSignal.h>
#include <VelkSync/MonitoringPolicy.h>

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <optional>

namespace velk {

class TerminalSession;

// Decides whether a terminal tab floats the question card over its terminal, and carries the
// card's answer and dismissal back to the session. The card shows only for the tab on screen,
// while the terminal's questions are handled in the window, for a signal that asks a question,
// and for a question read from the screen only while the terminal's language-model detection is
// on (an agent's own question shows regardless).
//
// The card may still be on screen when its question has been answered elsewhere or replaced by a
// newer one: what the user gives it then reaches the terminal only if the session still waits on
// the very signal the card showed; otherwise it is dropped. GUI thread.
class InlineQuestionPresenter : public QObject {
    Q_OBJECT

public:
    explicit InlineQuestionPresenter(TerminalSession& session, QObject* parent = nullptr);

    static bool showsCard(bool isActive, const sync::MonitoringPolicy& policy,
                          const std::optional<AttentionSignal>& signal);

    bool isActive() const { return m_active; }
    void setActive(bool active);
    // The signal the card shows, or none while no card shows.
    const std::optional<AttentionSignal>& shownSignal() const { return m_shown; }
    // Whether the card takes the keyboard as it shows. Only an agent's own question does, since
    // nothing typed into the terminal can answer it; for a question read from the screen the
    // terminal keeps the keyboard (Ctrl+C, arrow keys and typed answers reach the program) and the
    // reply field takes it only when clicked. Nor does a card take the keyboard while the user
    // types: a line typed for the terminal would end up half in the reply field.
    bool cardTakesKeyboard() const;
    // The terminal's effective policy: its store's, or the built-in one without a store.
    sync::MonitoringPolicy policy() const;

    // Both return whether the session took it.
    bool answer(const QUuid& signalId, const QString& text);
    bool dismiss(const QUuid& signalId);

Q_SIGNALS:
    // The shown signal changed: it came, went, or another one replaced it.
    void shownSignalChanged();

private:
    bool stillWaitsOn(const QUuid& signalId) const;
    void reevaluate();

    QPointer<TerminalSession> m_session;
    bool m_active = false;
    std::optional<AttentionSignal> m_shown;
};

} // namespace velk
