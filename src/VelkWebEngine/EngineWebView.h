#pragma once

#include <QPointer>
#include <QWebEngineView>

namespace velk {

class EngineWebPage;

// The engine's view of one page. A page that is not the view's child outlives it, so the view lets
// go of it first. Esc goes to the page as a key alone, so that one the page did not use comes back
// to the view's parent, as every key the page leaves does. GUI thread.
class EngineWebView : public QWebEngineView {
    Q_OBJECT

public:
    EngineWebView(EngineWebPage& page, QWidget* parent);
    ~EngineWebView() override;

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<EngineWebPage> m_page;
};

} // namespace velk
