#pragma once

#include <Velk/Yarrow/Connection/YarrowContext.h>
#include <Velk/Yarrow/Connection/YarrowProduct.h>
#include <VelkYarrow/YarrowClientError.h>
#include <VelkYarrow/YarrowSpecRecords.h>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace velk {

class MarkdownController;
class YarrowPreference;

// The Specs tab of the Plan screen: the selected app's specs, newest first, and the opening of one in
// the window's Markdown pane through its cached file. A list load or an open that a newer one
// superseded writes nothing, so the last product chosen and the last spec clicked win and a cancelled
// load never shows as an error. The list stays in place while the same product's list loads again;
// another product or account chosen takes it away at once, and another product's list is loaded (the
// spinner shows until it or its error comes). GUI thread.
class PlanSpecsModel : public QObject {
    Q_OBJECT
public:
    // What the tab shows, first match wins: a spinner while the first list loads, the error, the list,
    // the empty state.
    enum class Content { loading, error, list, empty };

    PlanSpecsModel(YarrowPreference& preference, MarkdownController& markdown, QObject* parent = nullptr);

    const QList<yarrow::YarrowSpecSummary>& specs() const { return m_specs; }
    // The product the specs shown belong to, with the account they were loaded under; absent before
    // the first list.
    const std::optional<YarrowProduct>& loadedProduct() const { return m_loadedProduct; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QUuid>& openingID() const { return m_openingID; }
    Content content() const;
    // Whether the Markdown pane shows this spec's cached file, whichever tab opened it.
    bool isShowing(const yarrow::YarrowSpecSummary& summary) const;

    // Checks the selection and the credentials, then loads the list; completes when the load ends. Another
    // product chosen reloads by itself.
    QCoro::Task<void> reload();
    // Drops the running load, as when the tab goes away: its answer will change nothing.
    void cancelLoad();
    // Fetches the whole spec, writes its cached file and shows it in the Markdown pane; nothing once
    // the product its list was loaded for is no longer the one chosen under the same account.
    QCoro::Task<void> open(yarrow::YarrowSpecSummary summary);

    // The list's order: later updatedAt first; a spec without one counts as the distant past.
    static bool updatedNewerFirst(const yarrow::YarrowSpecSummary& a, const yarrow::YarrowSpecSummary& b);
    // "repo · 3 days ago", either part alone, or empty when the document has neither.
    static QString metaLine(const yarrow::YarrowSpecSummary& summary, const QDateTime& now);
    // "5 min. ago", "2 hr. ago", "in 3 days": the largest whole unit, abbreviated.
    static QString shortRelativeDate(const QDateTime& date, const QDateTime& now);

Q_SIGNALS:
    void changed();

private:
    void productLeft(YarrowContext::Change change);
    void dropList();
    void setLoading(bool loading);
    void setError(const std::optional<QString>& error);

    YarrowPreference& m_preference;
    MarkdownController& m_markdown;
    QList<yarrow::YarrowSpecSummary> m_specs;
    std::optional<YarrowProduct> m_loadedProduct;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QUuid> m_openingID;
    // Only the newest list load, and the newest open, may write what they got.
    quint64 m_loadGeneration = 0;
    quint64 m_openGeneration = 0;
};

} // namespace velk
