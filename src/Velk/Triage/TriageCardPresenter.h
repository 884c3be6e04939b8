#pragma once

#include "SpringCurve.h"

#include <Velk/Detection/AttentionSignal.h>
#include <VelkSync/MonitoringPolicy.h>

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QStringList>

#include <chrono>
#include <optional>

namespace velk {

class TerminalSession;

// What the triage card of one waiting terminal shows and how its swipe ends, free of any widget:
// the terminal's title and folder, the agent-managed badge, whether its signal is answered on the
// question card or only acknowledged on the light row, and the swipe's geometry (a release beyond
// the threshold opens the terminal to the right or skips it to the left, anything less springs
// back). Answers reach the terminal only while it still waits on the signal the card showed.
// GUI thread.
class TriageCardPresenter : public QObject {
    Q_OBJECT

public:
    static constexpr double commitThreshold = 110;
    static constexpr double flyOutDistance = 600;
    static constexpr double recognitionDistance = 10;
    static constexpr std::chrono::milliseconds flyOutDuration{200};
    // Follows the pointer during a drag, and brings the card back after a short one.
    static constexpr SpringCurve followSpring{0.25, 0.85};
    static constexpr SpringCurve springBack{0.3, 0.75};

    enum class Content { headerOnly, questionCard, lightRow };
    enum class Release { springBack, open, skip };

    explicit TriageCardPresenter(TerminalSession& session, QObject* parent = nullptr);

    QString title() const;
    QString folderText() const;
    bool showsAgentManagedBadge() const;
    Content content() const;
    const std::optional<AttentionSignal>& signal() const;
    QStringList previewLines() const;

    // Both return whether the terminal took it.
    bool answer(const QUuid& signalId, const QString& text);
    bool stillWaitsOn(const QUuid& signalId) const;

    // The folder with a leading home folder shown as "~"; only a whole path component counts.
    static QString abbreviatedHome(const QString& folder, const QString& home);
    // Questions come through the agent tool alone: detection from output is paused.
    static bool isAgentManaged(const sync::MonitoringPolicy& policy);
    static Content contentFor(const std::optional<AttentionSignal>& signal);

    static bool recognises(QPointF translation);
    static Release release(double width, double threshold = commitThreshold);
    // Degrees, clockwise for a card dragged to the right, about its bottom centre.
    static double rotation(double dragX);
    static double opacity(double dragX);

Q_SIGNALS:
    // The title, folder, badge or signal changed.
    void changed();

private:
    sync::MonitoringPolicy policy() const;

    QPointer<TerminalSession> m_session;
};

} // namespace velk
