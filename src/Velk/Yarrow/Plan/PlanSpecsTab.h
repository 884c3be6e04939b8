#pragma once

#include "PlanSpecsModel.h"
#include "PlanRowList.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class QStackedLayout;
class QVBoxLayout;

namespace velk {

class PinsStore;
class PlanNoticeView;
class SpecRow;

// The "Specs" tab: a spinner until the first list arrives, the error with
// "Retry", the specs with their subscribe bells, or the note that the product
// has none. It loads when it is built and whenever another product is chosen,
// and drops its load when it goes away.
class PlanSpecsTab : public QWidget {
    Q_OBJECT
public:
    PlanSpecsTab(
        YarrowPreference& preference, PinsStore& pins, MarkdownController& markdown, QWidget* parent = nullptr);
    ~PlanSpecsTab() override;

    PlanSpecsModel& model() { return m_model; }
    QWidget* currentPage() const;
    const PlanNoticeView& errorView() const { return *m_error; }
    const PlanNoticeView& emptyView() const { return *m_empty; }
    QScrollArea& listPage() const { return *m_scroll; }
    QList<SpecRow*> rows() const { return m_rows; }

private:
    void refresh();
    void rebuildRows();

    YarrowPreference& m_preference;
    PinsStore& m_pins;
    PlanSpecsModel m_model;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_loading = nullptr;
    PlanNoticeView* m_error = nullptr;
    PlanNoticeView* m_empty = nullptr;
    PlanRowList* m_scroll = nullptr;
    QList<SpecRow*> m_rows;
    // The specs the rows were built for, in order.
    QList<QUuid> m_rowIds;
    std::optional<YarrowProduct> m_rowsProduct;
};

} // namespace velk
