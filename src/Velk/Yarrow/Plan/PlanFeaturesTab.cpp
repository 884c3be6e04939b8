/*
 * Shows either the features list or the workspace of one feature, as pages of nested stacks chosen
 * anew from the model's state whenever it emits changed. Input goes the other way: a row calls
 * select(), Back calls clearSelection(), retry calls reloadFeatures(), and the pages follow once
 * the model signals. Since changed also comes when nothing on screen differs, the rows and the
 * feature page are remade only when m_rowFeatures or m_pageBuiltFor no longer matches the model.
 */
#include "PlanFeaturesTab.h"

#include "FeatureRow.h"
#include "PlanNoticeView.h"
#include "PlanRowList.h"

#include <Velk/Documents/ProgressSpinner.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Yarrow/GlassLabelPill.h>
#include <Velk/Yarrow/Pages/PlanFeatureView.h>
#include <Velk/Yarrow/PaletteLabel.h>
#include <Velk/Yarrow/TextStyle.h>

#include <QDateTime>
#include <QHBoxLayout>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <Velk/Yarrow/YarrowMessages.h>

using namespace Qt::StringLiterals;

namespace velk {

PlanFeaturesTab::PlanFeaturesTab(
    YarrowPreference& preference, PinsStore& pins, MarkdownController& markdown, QWidget* parent)
    : QWidget(parent)
    , m_pins(pins)
    , m_model(preference, markdown)
{
    m_pages = new QStackedLayout(this);
    m_loading = PlanRowList::centred(new ProgressSpinner, this);
    m_pages->addWidget(m_loading);
    PlanNoticeView::Look errorLook;
    errorLook.maximumWidth = 280;
    errorLook.retry = [this] { [[maybe_unused]] auto task = m_model.reloadFeatures(); };
    m_error = new PlanNoticeView(u"Couldn't load features"_s, errorLook, this);
    m_pages->addWidget(m_error);
    m_empty = PlanRowList::centred(
        new PaletteLabel(u"No features yet."_s, textStyleFont(TextStyle::callout), Palette::textSecondary()), this);
    m_pages->addWidget(m_empty);

    m_scroll = new PlanRowList(24, this);
    m_pages->addWidget(m_scroll);

    m_workspace = new QWidget(this);
    auto* workspaceLayout = new QVBoxLayout(m_workspace);
    workspaceLayout->setContentsMargins(0, 0, 0, 0);
    workspaceLayout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 0, 24, 8);
    header->setSpacing(8);
    GlassLabelPill::Look backLook;
    backLook.opacity = 0.82;
    backLook.leadingSymbol = u"chevron.left"_s;
    m_back = new GlassLabelPill(u"Features"_s, backLook, m_workspace);
    m_back->setToolTip(u"Back (Alt+Left)"_s);
    // clearSelection() leads straight into refreshList(), which deletes m_page, so this button
    // sits in the header outside that page.
    connect(m_back, &QAbstractButton::clicked, this, [this] { m_model.clearSelection(); });
    header->addWidget(m_back);
    header->addStretch(1);
    workspaceLayout->addLayout(header);
    // The back key works only while the workspace is on screen, wherever the
    // focus is.
    m_backShortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), m_workspace);
    m_backShortcut->setContext(Qt::WindowShortcut);
    connect(m_backShortcut, &QShortcut::activated, this, [this] { m_model.clearSelection(); });

    auto* content = new QWidget(m_workspace);
    m_workspacePages = new QStackedLayout(content);
    m_fetching = PlanRowList::centred(new ProgressSpinner, content);
    m_workspacePages->addWidget(m_fetching);
    m_failed = new PlanNoticeView(u"Couldn't open feature"_s, {}, content);
    m_workspacePages->addWidget(m_failed);
    m_waiting = new QWidget(content);
    auto* waitingLayout = new QVBoxLayout(m_waiting);
    waitingLayout->setContentsMargins(24, 0, 24, 0);
    waitingLayout->setSpacing(8);
    m_waitingName = new PaletteLabel(QString(), textStyleFont(TextStyle::title), Palette::textPrimary(), m_waiting);
    m_waitingName->setTextFormat(Qt::PlainText);
    waitingLayout->addWidget(m_waitingName);
    waitingLayout->addWidget(new ProgressSpinner(m_waiting), 0, Qt::AlignLeft);
    waitingLayout->addStretch(1);
    m_workspacePages->addWidget(m_waiting);
    m_pageSlot = new QWidget(content);
    auto* slotLayout = new QVBoxLayout(m_pageSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_workspacePages->addWidget(m_pageSlot);
    workspaceLayout->addWidget(content, 1);
    m_pages->addWidget(m_workspace);

    // The order matters: refresh() needs every page above to exist, and reloadFeatures() emits
    // changed before its first wait, so the connection must already be there for the spinner or a
    // missing-product message to show.
    connect(&m_model, &PlanFeaturesModel::changed, this, &PlanFeaturesTab::refresh);
    refresh();
    [[maybe_unused]] auto task = m_model.reloadFeatures();
}

PlanFeaturesTab::~PlanFeaturesTab()
{
    // Makes the model drop a list still on its way. This also emits changed, so refresh() runs
    // once more here, while the model and the child widgets still exist.
    m_model.cancelLoad();
}

QWidget* PlanFeaturesTab::currentPage() const
{
    return m_pages->currentWidget();
}

QWidget* PlanFeaturesTab::currentWorkspacePage() const
{
    return m_workspacePages->currentWidget();
}

void PlanFeaturesTab::refresh()
{
    // select() sets the summary before it fetches anything, so the workspace opens at once with
    // its spinner.
    if (m_model.selectedSummary())
        refreshWorkspace();
    else
        refreshList();
}

void PlanFeaturesTab::refreshList()
{
    const bool wasWorkspace = m_pages->currentWidget() == m_workspace;
    switch (m_model.listContent()) {
    // Reached only while no features are held; a reload over a filled list keeps the old rows on
    // screen.
    case PlanFeaturesModel::ListContent::loading:
        m_pages->setCurrentWidget(m_loading);
        break;
    case PlanFeaturesModel::ListContent::error:
        m_error->setMessage(yarrowMessages::richText(m_model.error().value_or(QString())), Qt::RichText);
        m_pages->setCurrentWidget(m_error);
        break;
    case PlanFeaturesModel::ListContent::empty:
        m_pages->setCurrentWidget(m_empty);
        break;
    case PlanFeaturesModel::ListContent::list:
        rebuildRows();
        m_pages->setCurrentWidget(m_scroll);
        break;
    }
    // The page goes only after the stack has moved off the workspace. Its key must go with it, or
    // choosing the same feature again could match the old key and leave the slot empty.
    if (wasWorkspace) {
        delete m_page;
        m_page = nullptr;
        m_pageBuiltFor.reset();
    }
}

void PlanFeaturesTab::refreshWorkspace()
{
    m_pages->setCurrentWidget(m_workspace);
    switch (m_model.workspaceContent()) {
    case PlanFeaturesModel::WorkspaceContent::fetching:
        m_workspacePages->setCurrentWidget(m_fetching);
        return;
    case PlanFeaturesModel::WorkspaceContent::failed:
        m_failed->setMessage(yarrowMessages::richText(m_model.workspaceError().value_or(QString())), Qt::RichText);
        m_workspacePages->setCurrentWidget(m_failed);
        return;
    case PlanFeaturesModel::WorkspaceContent::waiting:
        m_waitingName->setText(m_model.selectedSummary()->name);
        m_workspacePages->setCurrentWidget(m_waiting);
        return;
    case PlanFeaturesModel::WorkspaceContent::page:
        // The model answers page only when selectedFeature() holds a value, which the dereferences
        // below rely on.
        break;
    }
    // One feature usually gets two pages: {"export", true} when the feature itself arrives, then
    // {"export", false} with its status, events and specs. A signal that changes neither part,
    // such as a list load ending meanwhile, leaves the page alone.
    const std::pair<QString, bool> key{m_model.selectedFeature()->slug, m_model.workspaceLoading()};
    if (m_pageBuiltFor != key) {
        // The page shows what it is given when it is made: it is made again once
        // the rest has come.
        delete m_page;
        m_page = new PlanFeatureView(
            {*m_model.selectedFeature(), m_model.selectedStatus(), m_model.selectedEvents(), m_model.relatedSpecs(),
             m_model.selectedProduct().value_or(YarrowProduct{})},
            [this](const yarrow::YarrowSpecSummary& spec) { [[maybe_unused]] auto task = m_model.openSpec(spec); },
            m_pins, QDateTime::currentDateTimeUtc(), m_pageSlot);
        m_pageSlot->layout()->addWidget(m_page);
        m_pageBuiltFor = key;
    }
    m_workspacePages->setCurrentWidget(m_pageSlot);
}

void PlanFeaturesTab::rebuildRows()
{
    // An equal list in the same order keeps its rows, along with their focus and the date texts
    // they were made with.
    if (m_model.features() == m_rowFeatures)
        return;
    m_rowFeatures = m_model.features();
    m_rows.clear();
    m_scroll->clearRows();
    // One time for the whole list, so equal dates read alike in every row.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto& feature : m_model.features()) {
        auto* row = new FeatureRow(feature, now, m_scroll->rowParent());
        // The feature is captured by value because the model may replace its list while the row
        // lives; select() then ignores a row whose slug is no longer listed.
        connect(row, &QAbstractButton::clicked, this,
            [this, feature] { [[maybe_unused]] auto task = m_model.select(feature); });
        m_scroll->appendRow(row);
        m_rows << row;
    }
}

} // namespace velk
