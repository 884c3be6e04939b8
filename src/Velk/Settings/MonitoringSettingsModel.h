#pragma once

#include <VelkSync/MonitoringPolicy.h>

#include <QObject>
#include <QString>

namespace velk {

class MonitoringPolicyStore;

// The "Triage" settings pane over the user's default monitoring policy: every terminal without an
// override of its own follows it. Each change stores the whole default with one field changed, which
// rewrites every terminal's mode file. GUI thread.
class MonitoringSettingsModel : public QObject {
    Q_OBJECT
public:
    explicit MonitoringSettingsModel(MonitoringPolicyStore& store, QObject* parent = nullptr);

    sync::MonitoringPolicy userDefault() const;
    // Choosing off leaves the two switches as they are; they are only disabled.
    void setMode(sync::MonitoringMode mode);
    void setLLMEnabled(bool on);
    void setCLIEnabled(bool on);
    bool switchesEnabled() const;
    // The "Sources" section's footer for the default's mode.
    QString footer() const;

Q_SIGNALS:
    void changed();

private:
    MonitoringPolicyStore& m_store;
};

} // namespace velk
