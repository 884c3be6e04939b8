#include "BrowserPaneView.h"

#include "BrowserTabView.h"

#include <QVBoxLayout>

namespace velk {

BrowserPaneView::BrowserPaneView(BrowserSession& pane, bool isActive, bool isFresh, std::function<void()> onClose,
                                 const DynamicColor* tint, QWidget* parent)
    : SidePaneCard(parent)
    , m_pane(pane)
{
    auto* column = new QVBoxLayout(this);
    // Inside the card's border, so the page does not cover its rounded edge.
    column->setContentsMargins(1, 1, 1, 1);
    m_tabView = new BrowserTabView(pane, BrowserSurfaceContext::pane(isFresh), isActive, std::move(onClose), {}, this);
    column->addWidget(m_tabView);
    setTint(tint);
}

} // namespace velk
