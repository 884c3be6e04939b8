#pragma once

#include <QObject>

namespace velk {

// Whether agents may look into the browser pane: read its address, title and text, take
// screenshots and run scripts. Opening, navigating and closing are never restricted by it.
// Stored under "browser.allowAgentReads"; an absent or non-Boolean value allows. GUI thread.
class BrowserPreference : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool allowAgentReads READ allowAgentReads WRITE setAllowAgentReads NOTIFY allowAgentReadsChanged)

public:
    static constexpr auto allowAgentReadsKey = "browser.allowAgentReads";

    // Reads the stored value; writes nothing.
    explicit BrowserPreference(QObject* parent = nullptr);

    // Made on first use and kept for the life of the process.
    static BrowserPreference& shared();

    bool allowAgentReads() const { return m_allowAgentReads; }
    // Every assignment is written, also when the value did not change.
    void setAllowAgentReads(bool allow);

Q_SIGNALS:
    void allowAgentReadsChanged(bool allow);

private:
    bool m_allowAgentReads = true;
};

} // namespace velk
