#pragma once

#include <Velk/Yarrow/Connection/YarrowContext.h>
#include <Velk/Yarrow/Connection/YarrowProduct.h>
#include <VelkYarrow/YarrowEventRecords.h>
#include <VelkYarrow/YarrowFeatureRecords.h>
#include <VelkYarrow/YarrowSpecRecords.h>

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace velk {

class MarkdownController;
class YarrowPreference;

// The Features tab of the Plan screen: the selected app's features, most recently active first, and
// the workspace of one chosen feature with its status, last 20 events and related specs. A list load
// that a newer one superseded writes nothing; a feature fetch whose choice the user has since left
// drops its result; the newest related-spec open owns the Markdown pane. The list and the page belong
// to the product they were loaded for: another product or account chosen takes both away, and rows
// and related specs ask about their own product only. GUI thread.
class PlanFeaturesModel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 eventLimit = 20;

    // What the list area shows, first match wins.
    enum class ListContent { loading, error, list, empty };
    // What the workspace shows, first match wins.
    enum class WorkspaceContent { fetching, failed, waiting, page };

    PlanFeaturesModel(YarrowPreference& preference, MarkdownController& markdown, QObject* parent = nullptr);

    const QList<yarrow::YarrowFeatureSummary>& features() const { return m_features; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    ListContent listContent() const;

    const std::optional<yarrow::YarrowFeatureSummary>& selectedSummary() const { return m_selectedSummary; }
    const std::optional<yarrow::YarrowFeature>& selectedFeature() const { return m_selectedFeature; }
    // The product the feature shown was fetched from, with the account it was fetched under.
    const std::optional<YarrowProduct>& selectedProduct() const { return m_selectedProduct; }
    const std::optional<yarrow::YarrowFeatureStatus>& selectedStatus() const { return m_selectedStatus; }
    const QList<yarrow::YarrowEventSummary>& selectedEvents() const { return m_selectedEvents; }
    const QList<yarrow::YarrowSpecSummary>& relatedSpecs() const { return m_relatedSpecs; }
    bool workspaceLoading() const { return m_workspaceLoading; }
    const std::optional<QString>& workspaceError() const { return m_workspaceError; }
    WorkspaceContent workspaceContent() const;

    // Checks the selection and the credentials, then loads the list. Another product chosen reloads by
    // itself.
    QCoro::Task<void> reloadFeatures();
    void cancelLoad();
    QCoro::Task<void> select(yarrow::YarrowFeatureSummary summary);
    // Back to the list; a fetch still running ends without showing anything.
    void clearSelection();
    QCoro::Task<void> openSpec(yarrow::YarrowSpecSummary summary);

    // Dated features first, latest first; undated ones after them by name as a file browser orders
    // names (case ignored, digit runs by value).
    static bool featureOrder(const yarrow::YarrowFeatureSummary& a, const yarrow::YarrowFeatureSummary& b);

Q_SIGNALS:
    void changed();

private:
    void productLeft(YarrowContext::Change change);
    void dropProduct();

    YarrowPreference& m_preference;
    MarkdownController& m_markdown;
    QList<yarrow::YarrowFeatureSummary> m_features;
    // The product the list was loaded for, with its account.
    std::optional<YarrowProduct> m_listedProduct;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<yarrow::YarrowFeatureSummary> m_selectedSummary;
    std::optional<yarrow::YarrowFeature> m_selectedFeature;
    std::optional<YarrowProduct> m_selectedProduct;
    std::optional<yarrow::YarrowFeatureStatus> m_selectedStatus;
    QList<yarrow::YarrowEventSummary> m_selectedEvents;
    QList<yarrow::YarrowSpecSummary> m_relatedSpecs;
    bool m_workspaceLoading = false;
    std::optional<QString> m_workspaceError;
    quint64 m_loadGeneration = 0;
    quint64 m_openGeneration = 0;
    quint64 m_selectGeneration = 0;
};

} // namespace velk
