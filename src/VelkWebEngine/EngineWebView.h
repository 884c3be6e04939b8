#pragma once

#include <QPointer>
#include <QWebEngineView>

namespace velk {

class EngineWebPage;

// The engine's view of one page. A page that is not the view's child outlives it, so the view lets
// go of it first. GUI thread.
class EngineWebView : public QWebEngineView {
    Q_OBJECT

public:
    EngineWebView(EngineWebPage& page, QWidget* parent);
    ~EngineWebView() override;

private:
    QPointer<EngineWebPage> m_page;
};

} // namespace velk
