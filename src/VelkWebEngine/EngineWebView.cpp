#include "EngineWebView.h"

#include "EngineWebPage.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QKeyEvent>

namespace velk {

EngineWebView::EngineWebView(EngineWebPage& page, QWidget* parent)
    : QWebEngineView(parent)
    , m_page(&page)
{
    setPage(&page.enginePage());
    for (QObject* child : children())
        child->installEventFilter(this);
}

void EngineWebView::childEvent(QChildEvent* event)
{
    QWebEngineView::childEvent(event);
    // The widget that takes the page's keys is made by the engine as it pleases (again after a crash).
    if (event->added())
        event->child()->installEventFilter(this);
}

bool EngineWebView::eventFilter(QObject* watched, QEvent* event)
{
    // The engine hands Esc on with its text as a typed character, which it counts as used whatever
    // the page did with the key, and so never gives back. Without the text the page gets the key
    // alone, and when no handler of the page prevents it, the engine hands it to this view's parent.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !key->text().isEmpty()) {
            QKeyEvent bare(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                           key->nativeModifiers(), QString(), key->isAutoRepeat(), key->count(), key->device());
            QCoreApplication::sendEvent(watched, &bare);
            return true;
        }
    }
    return QWebEngineView::eventFilter(watched, event);
}

EngineWebView::~EngineWebView()
{
    if (m_page && m_page->parent() != this)
        setPage(nullptr);
}

} // namespace velk
