#pragma once

#include "PlanFeaturesModel.h"
#include "PlanRowList.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class QShortcut;
class QStackedLayout;
class QVBoxLayout;

namespace velk {

class FeatureRow;
class GlassLabelPill;
class PaletteLabel;
class PinsStore;
class PlanFeatureView;
class PlanNoticeView;

// The "Features" tab: the list of the product's features (a spinner until the
// first list arrives, the error with "Retry", the rows, or "No features yet."),
// and in its place, once a feature is chosen, its workspace: a "Features" back
// button (also Alt+Left) over the feature's page. It loads when it is built and
// whenever another product is chosen, and drops its load when it goes away.
class PlanFeaturesTab : public QWidget {
    Q_OBJECT
public:
    PlanFeaturesTab(
        YarrowPreference& preference, PinsStore& pins, MarkdownController& markdown, QWidget* parent = nullptr);
    ~PlanFeaturesTab() override;

    PlanFeaturesModel& model() { return m_model; }
    QWidget* currentPage() const;
    QWidget* currentWorkspacePage() const;
    const PlanNoticeView& errorView() const { return *m_error; }
    QScrollArea& listPage() const { return *m_scroll; }
    QWidget& workspace() const { return *m_workspace; }
    GlassLabelPill& backButton() const { return *m_back; }
    PlanFeatureView* featurePage() const { return m_page; }
    QList<FeatureRow*> rows() const { return m_rows; }

private:
    void refresh();
    void refreshList();
    void refreshWorkspace();
    void rebuildRows();

    PinsStore& m_pins;
    PlanFeaturesModel m_model;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_loading = nullptr;
    PlanNoticeView* m_error = nullptr;
    QWidget* m_empty = nullptr;
    PlanRowList* m_scroll = nullptr;
    QList<FeatureRow*> m_rows;
    // What the rows show: the same slugs of another product make rows anew.
    QList<yarrow::YarrowFeatureSummary> m_rowFeatures;

    QWidget* m_workspace = nullptr;
    GlassLabelPill* m_back = nullptr;
    QShortcut* m_backShortcut = nullptr;
    QStackedLayout* m_workspacePages = nullptr;
    QWidget* m_fetching = nullptr;
    PlanNoticeView* m_failed = nullptr;
    QWidget* m_waiting = nullptr;
    PaletteLabel* m_waitingName = nullptr;
    QWidget* m_pageSlot = nullptr;
    PlanFeatureView* m_page = nullptr;
    // The feature the page was built for and whether its status, events and specs
    // had arrived.
    std::optional<std::pair<QString, bool>> m_pageBuiltFor;
};

} // namespace velk
