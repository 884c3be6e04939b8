#pragma once

namespace velk {

// The Browser settings pane's one switch: whether agents may read what a browser pane shows. Kept in
// the settings under "browser.allowAgentReads"; on unless a Boolean false is stored. GUI thread.
class BrowserSettingsModel {
public:
    static constexpr auto allowAgentReadsKey = "browser.allowAgentReads";

    bool allowAgentReads() const;
    void setAllowAgentReads(bool allow);
};

} // namespace velk
