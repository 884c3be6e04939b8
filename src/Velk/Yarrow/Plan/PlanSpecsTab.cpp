/*
 * Shows the specs model as one of four stacked pages and turns clicks back into model calls. The
 * constructor builds the pages, connects to the model's changed signal and then starts the first
 * load; from there each change runs refresh, which picks the page and, for a list, brings the rows
 * into line with the specs. Rows are matched to specs by position, so they are rebuilt whenever
 * the ids, their order or the product differ. Opening and selection marks are set on the existing
 * rows without rebuilding them.
 */
#include "PlanSpecsTab.h"

#include "PlanNoticeView.h"
#include "PlanRowList.h"
#include "SpecRow.h"

#include <Velk/Documents/ProgressSpinner.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Pins/BellButton.h>
#include <Velk/Yarrow/Pins/HoverHighlightFrame.h>

#include <VelkYarrow/UuidText.h>

#include <QDateTime>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <Velk/Yarrow/YarrowMessages.h>

using namespace Qt::StringLiterals;

namespace velk {

namespace {


// The web site's host for the empty state's hint, as the installation names it.
QString webHost(const YarrowDeployment& deployment)
{
    // A URL that is empty or has no host part gives an empty string. The base URL is tried next,
    // and if that has no host either, the hint mentions only the command.
    const QString host = QUrl(deployment.webURL).host();
    return host.isEmpty() ? QUrl(deployment.baseURL).host() : host;
}

} // namespace

PlanSpecsTab::PlanSpecsTab(YarrowPreference& preference, PinsStore& pins, MarkdownController& markdown, QWidget* parent)
    : QWidget(parent)
    , m_preference(preference)
    , m_pins(pins)
    , m_model(preference, markdown)
{
    m_pages = new QStackedLayout(this);
    m_loading = PlanRowList::centred(new ProgressSpinner, this);
    m_pages->addWidget(m_loading);

    PlanNoticeView::Look errorLook;
    // The coroutine runs without its task being kept: dropping a QCoro task doesn't cancel it, and
    // the result comes through the changed signal.
    errorLook.retry = [this] { [[maybe_unused]] auto task = m_model.reload(); };
    m_error = new PlanNoticeView(u"Couldn't load specs"_s, errorLook, this);
    m_pages->addWidget(m_error);

    m_empty
        = new PlanNoticeView(u"No specs yet for this product"_s, PlanNoticeView::Look{std::nullopt, 8, 360, {}}, this);
    const QString host = webHost(preference.deployment());
    m_empty->setMessage(host.isEmpty() ? u"Create one with `yarrow specs create`."_s
                                       : u"Create one with `yarrow specs create` or from %1."_s.arg(host),
        Qt::MarkdownText);
    m_pages->addWidget(m_empty);

    m_scroll = new PlanRowList(16, this);
    m_pages->addWidget(m_scroll);

    connect(&m_model, &PlanSpecsModel::changed, this, &PlanSpecsTab::refresh);
    // Puts the model's initial state on screen before the load starts; the connection above has to
    // exist by then to catch what the load changes.
    refresh();
    [[maybe_unused]] auto task = m_model.reload();
}

PlanSpecsTab::~PlanSpecsTab()
{
    // Done in the destructor's body, while the pages and rows still exist, because cancelling can
    // emit changed and so run refresh once more.
    m_model.cancelLoad();
}

QWidget* PlanSpecsTab::currentPage() const
{
    return m_pages->currentWidget();
}

void PlanSpecsTab::refresh()
{
    switch (m_model.content()) {
    case PlanSpecsModel::Content::loading:
        m_pages->setCurrentWidget(m_loading);
        return;
    case PlanSpecsModel::Content::error:
        m_error->setMessage(yarrowMessages::richText(m_model.error().value_or(QString())), Qt::RichText);
        m_pages->setCurrentWidget(m_error);
        return;
    case PlanSpecsModel::Content::empty:
        m_pages->setCurrentWidget(m_empty);
        return;
    case PlanSpecsModel::Content::list:
        break;
    }
    // Has to come before the loop below, which indexes the specs by row number and relies on one
    // row for each spec in the same order.
    rebuildRows();
    const auto& specs = m_model.specs();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setOpening(m_model.openingID() == specs[i].id);
        m_rows[i]->setSelected(m_model.isShowing(specs[i]));
    }
    m_pages->setCurrentWidget(m_scroll);
}

void PlanSpecsTab::rebuildRows()
{
    QList<QUuid> ids;
    for (const auto& spec : m_model.specs())
        ids << spec.id;
    // Rows are kept while the list is the same, so a hovered row keeps its bell; a bell acts for the
    // product its row belongs to, so another product or account makes the rows anew.
    if (ids == m_rowIds && m_model.loadedProduct() == m_rowsProduct)
        return;
    m_rowIds = ids;
    m_rowsProduct = m_model.loadedProduct();
    // The pointers are dropped before clearRows deletes the widgets they point to.
    m_rows.clear();
    m_scroll->clearRows();
    // Taken once, so the ages in all rows are measured from the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto& spec : m_model.specs()) {
        auto* frame = new HoverHighlightFrame(m_scroll->rowParent());
        auto* layout = new QHBoxLayout(frame);
        layout->setContentsMargins(0, 0, 6, 0);
        layout->setSpacing(0);
        auto* row = new SpecRow(spec.title, PlanSpecsModel::metaLine(spec, now), frame);
        // The lambda holds its own copy of the spec, so the click doesn't depend on the model's
        // list, which a reload replaces.
        connect(
            row, &QAbstractButton::clicked, this, [this, spec] { [[maybe_unused]] auto task = m_model.open(spec); });
        layout->addWidget(row, 1);
        const QString id = yarrow::uuidText(spec.id);
        // The bell is the row's neighbour in the frame, not its child, so the row's stretch of 1
        // leaves it at the right-hand end.
        layout->addWidget(
            new BellButton(m_pins, m_rowsProduct.value_or(YarrowProduct{}), {u"spec"_s, id, spec.title, std::nullopt},
                           BellPresenter::Size::small, frame),
            0, Qt::AlignVCenter);
        m_scroll->appendRow(frame);
        m_rows << row;
    }
}

} // namespace velk
