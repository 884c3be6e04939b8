#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

namespace velk {

// The feature page's own state, without widgets: whether every event is listed, and the "Copied"
// feedback of the copy button, which lasts 1.2 s after each copy (an earlier copy's reset is not
// cancelled by a later one). GUI thread.
class PlanFeaturePresenter : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds copiedFeedback{1200};

    explicit PlanFeaturePresenter(QMap<QString, QStringList> patternsByRepo, QObject* parent = nullptr);

    bool activityExpanded() const { return m_activityExpanded; }
    void setActivityExpanded(bool expanded);
    bool copiedSources() const { return m_copiedSources; }
    QString copyButtonText() const;
    QString copyButtonSymbol() const;

    // Puts the paths on the clipboard as plain text and shows "Copied".
    void copySources();

Q_SIGNALS:
    void activityExpandedChanged(bool expanded);
    void copiedSourcesChanged(bool copied);

private:
    void setCopiedSources(bool copied);

    QMap<QString, QStringList> m_patternsByRepo;
    bool m_activityExpanded = false;
    bool m_copiedSources = false;
};

} // namespace velk
