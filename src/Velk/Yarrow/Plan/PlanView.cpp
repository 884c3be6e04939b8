/*
 * Puts the two tab buttons above a stack of pages and decides in one place, refresh, which page
 * shows. Button presses, the screen being shown, and changes of the token source or app list all
 * lead there, and it derives the content anew from the preference and the chosen tab. The three
 * note and waiting pages are built once and kept, while the Specs and Features tabs are created
 * and retired on demand. Since a tab loads its data when built, creating one is also what starts
 * its load.
 */
#include "PlanView.h"

#include "PlanFeaturesTab.h"
#include "PlanNoticeView.h"
#include "PlanSpecsTab.h"
#include "PlanTabButton.h"

#include <Velk/Documents/ProgressSpinner.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <utility>
#include <Velk/Yarrow/YarrowMessages.h>

using namespace Qt::StringLiterals;

namespace velk {

PlanView::PlanView(YarrowPreference& preference, PinsStore& pins, MarkdownController& markdown, QWidget* parent)
    : QWidget(parent)
    , m_preference(preference)
    , m_pins(pins)
    , m_markdown(markdown)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(24, 20, 24, 14);
    tabRow->setSpacing(8);
    m_specsButton = new PlanTabButton(planTabTitle(PlanTab::specs), this);
    m_featuresButton = new PlanTabButton(planTabTitle(PlanTab::features), this);
    // Marked by hand, because the selection otherwise moves only in setTab, which the constructor
    // doesn't call.
    m_specsButton->setSelected(true);
    connect(m_specsButton, &QAbstractButton::clicked, this, [this] { setTab(PlanTab::specs); });
    connect(m_featuresButton, &QAbstractButton::clicked, this, [this] { setTab(PlanTab::features); });
    tabRow->addWidget(m_specsButton);
    tabRow->addWidget(m_featuresButton);
    tabRow->addStretch(1);
    layout->addLayout(tabRow);

    // The stack has its own widget below the tab row, so the buttons stay in place and usable
    // whichever page is showing.
    auto* content = new QWidget(this);
    m_stack = new QStackedLayout(content);
    m_notConnected = new PlanNoticeView(
        u"Connect Yarrow to see your plan"_s, PlanNoticeView::Look{u"list.bullet.rectangle"_s, 14, 360, {}}, content);
    m_notConnected->setMessage(
        u"Run `yarrow login` in your terminal, or paste a token in Settings \u2192 Yarrow."_s, Qt::MarkdownText);
    m_stack->addWidget(m_notConnected);
    m_keyRejected = new PlanNoticeView(
        yarrowMessages::keyRejectedTitle(), PlanNoticeView::Look{u"key"_s, 14, 360, {}}, content);
    m_keyRejected->setMessage(yarrowMessages::keyRejectedAdvice(), Qt::MarkdownText);
    m_stack->addWidget(m_keyRejected);
    m_waiting = new QWidget(content);
    auto* waitingLayout = new QVBoxLayout(m_waiting);
    waitingLayout->addWidget(new ProgressSpinner(m_waiting), 0, Qt::AlignCenter);
    m_stack->addWidget(m_waiting);
    layout->addWidget(content, 1);

    // The token source and the app list both feed planScreenContent, so a change in either can
    // replace the page without a button being pressed.
    connect(&m_preference, &YarrowPreference::tokenSourceChanged, this, &PlanView::refresh);
    connect(&m_preference, &YarrowPreference::cachedAppsChanged, this, &PlanView::refresh);
    refresh();
}

PlanTabButton& PlanView::tabButton(PlanTab tab) const
{
    return tab == PlanTab::specs ? *m_specsButton : *m_featuresButton;
}

void PlanView::setTab(PlanTab tab)
{
    // A tab pressed is a screen shown, also the one already chosen.
    m_preference.noticeShown();
    // The same tab can still need another page, since the credentials or apps may differ from when
    // it was last shown. Refreshing keeps a tab that is already built.
    if (m_tab == tab) {
        refresh();
        return;
    }
    m_tab = tab;
    // Both buttons are set on each change, so exactly one is marked as chosen.
    m_specsButton->setSelected(tab == PlanTab::specs);
    m_featuresButton->setSelected(tab == PlanTab::features);
    refresh();
}

void PlanView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A login file made, replaced or removed meanwhile is noticed when the screen comes back: a new
    // login after a refusal is taken up here.
    m_preference.noticeShown();
    refresh();
}

void PlanView::refresh()
{
    // Worked out once, so the tabs kept or built below and the page finally shown rest on the same
    // answer.
    m_content = planScreenContent(m_preference, m_tab);
    const bool specs = m_content == PlanScreenContent::specs;
    const bool features = m_content == PlanScreenContent::features;
    // Only the tab on screen exists: the other starts afresh when it is chosen. A tab goes from the
    // event loop, as the change may come from inside its own model's load (a logout or a refused
    // token noticed there).
    if (!specs && m_specs)
        std::exchange(m_specs, nullptr)->deleteLater();
    // The member becomes null at once although the widget lives until the event loop deletes it. A
    // refresh in between therefore builds a new tab and doesn't bring back the one that is going.
    if (!features && m_features)
        std::exchange(m_features, nullptr)->deleteLater();
    QWidget* content = m_stack->parentWidget();
    // An existing tab is reused, so a changed app list that still leads to Specs neither rebuilds
    // the page nor starts its load again through the constructor.
    if (specs && !m_specs) {
        m_specs = new PlanSpecsTab(m_preference, m_pins, m_markdown, content);
        m_stack->addWidget(m_specs);
    }
    if (features && !m_features) {
        m_features = new PlanFeaturesTab(m_preference, m_pins, m_markdown, content);
        m_stack->addWidget(m_features);
    }
    // Comes last because a stacked layout can only show a widget already added to it. For the two
    // tab cases the steps above guarantee a tab that exists: content of specs, for example, means
    // m_specs was either kept or just built.
    switch (m_content) {
    case PlanScreenContent::notConnected:
        m_stack->setCurrentWidget(m_notConnected);
        break;
    case PlanScreenContent::keyRejected:
        m_stack->setCurrentWidget(m_keyRejected);
        break;
    case PlanScreenContent::waitingForProducts:
        m_stack->setCurrentWidget(m_waiting);
        break;
    case PlanScreenContent::specs:
        m_stack->setCurrentWidget(m_specs);
        break;
    case PlanScreenContent::features:
        m_stack->setCurrentWidget(m_features);
        break;
    }
}

} // namespace velk
