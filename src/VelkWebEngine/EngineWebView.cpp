#include "EngineWebView.h"

#include "EngineWebPage.h"

namespace velk {

EngineWebView::EngineWebView(EngineWebPage& page, QWidget* parent)
    : QWebEngineView(parent)
    , m_page(&page)
{
    setPage(&page.enginePage());
}

EngineWebView::~EngineWebView()
{
    if (m_page && m_page->parent() != this)
        setPage(nullptr);
}

} // namespace velk
