#pragma once

#include "PlanScreenContent.h"
#include "PlanTabButton.h"

#include <QWidget>

class QStackedLayout;

namespace velk {

class MarkdownController;
class PinsStore;
class PlanFeaturesTab;
class PlanNoticeView;
class PlanSpecsTab;
class YarrowPreference;

// The Plan screen: the "Specs" and "Features" buttons over the note to connect or that the key was
// rejected, a spinner while the user's apps are not known yet, or the chosen tab. Each
// tab is made anew when it is shown, so it starts afresh; the screen itself
// loads nothing. It opens on "Specs" every time it is made.
class PlanView : public QWidget {
    Q_OBJECT
public:
    PlanView(YarrowPreference& preference, PinsStore& pins, MarkdownController& markdown, QWidget* parent = nullptr);

    PlanTab tab() const { return m_tab; }
    void setTab(PlanTab tab);
    PlanScreenContent content() const { return m_content; }
    PlanTabButton& tabButton(PlanTab tab) const;
    PlanSpecsTab* specsTab() const { return m_specs; }
    PlanFeaturesTab* featuresTab() const { return m_features; }
    const PlanNoticeView& notConnectedView() const { return *m_notConnected; }
    const PlanNoticeView& keyRejectedView() const { return *m_keyRejected; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    YarrowPreference& m_preference;
    PinsStore& m_pins;
    MarkdownController& m_markdown;
    PlanTab m_tab = PlanTab::specs;
    PlanScreenContent m_content = PlanScreenContent::notConnected;
    PlanTabButton* m_specsButton = nullptr;
    PlanTabButton* m_featuresButton = nullptr;
    QStackedLayout* m_stack = nullptr;
    PlanNoticeView* m_notConnected = nullptr;
    PlanNoticeView* m_keyRejected = nullptr;
    QWidget* m_waiting = nullptr;
    PlanSpecsTab* m_specs = nullptr;
    PlanFeaturesTab* m_features = nullptr;
};

} // namespace velk
