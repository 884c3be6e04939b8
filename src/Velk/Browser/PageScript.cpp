#include "PageScript.h"

#include "WebPage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <coroutine>
#include <memory>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// A script with no value at all, not even undefined, never compiled or the page went away.
const auto noValue = u"the script did not run"_s;
// A renderer that ended never answers a script, neither one in flight nor one asked for later.
const auto rendererGone = u"the page stopped"_s;

struct PendingScript {
    std::coroutine_handle<> waiter;
    PageScriptResult result;
    bool settled = false;
    QMetaObject::Connection pageGone;
    QMetaObject::Connection rendererEnded;
};

class PageScriptAwaiter {
public:
    PageScriptAwaiter(QPointer<WebPage> page, QString source)
        : m_page(std::move(page))
        , m_source(std::move(source))
        , m_pending(std::make_shared<PendingScript>())
    {
    }

    bool await_ready() const { return !m_page || m_page->halt() == WebPage::Halt::rendererEnded; }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_pending->waiter = waiter;
        const std::shared_ptr<PendingScript> pending = m_pending;
        const quint64 errorsBefore = m_page->consoleErrorCount();
        QPointer<WebPage> page = m_page;
        // The page may be destroyed with the script in flight; the callback that then comes from
        // its base class's destructor finds the script settled and reads nothing of the page.
        pending->pageGone = QObject::connect(m_page, &WebPage::closing, QCoreApplication::instance(), [pending] {
            settle(pending, PageScriptResult{std::nullopt, noValue});
        });
        pending->rendererEnded = QObject::connect(m_page, &WebPage::haltChanged, QCoreApplication::instance(),
                                                  [pending, page] {
                                                      if (page && page->halt() == WebPage::Halt::rendererEnded)
                                                          settle(pending, PageScriptResult{std::nullopt, rendererGone});
                                                  });
        m_page->runJavaScript(m_source, [pending, page, errorsBefore](const QVariant& value) {
            if (pending->settled)
                return;
            if (value.isValid()) {
                settle(pending, PageScriptResult{value, {}});
                return;
            }
            // The page reports a failure to its console before it answers.
            const bool described = page && page->consoleErrorCount() > errorsBefore;
            settle(pending, PageScriptResult{std::nullopt, described ? page->lastConsoleError() : noValue});
        });
    }

    PageScriptResult await_resume() const
    {
        if (!m_pending->settled)
            return PageScriptResult{std::nullopt, m_page ? rendererGone : noValue};
        return m_pending->result;
    }

private:
    // Resumes the waiter on a later turn of the event loop, never inside the page's own call.
    static void settle(const std::shared_ptr<PendingScript>& pending, PageScriptResult result)
    {
        if (pending->settled)
            return;
        pending->settled = true;
        QObject::disconnect(pending->pageGone);
        QObject::disconnect(pending->rendererEnded);
        pending->result = std::move(result);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [pending] { pending->waiter.resume(); }, Qt::QueuedConnection);
    }

    QPointer<WebPage> m_page;
    QString m_source;
    std::shared_ptr<PendingScript> m_pending;
};

} // namespace

QString PageScriptResult::text() const
{
    return value && value->typeId() == QMetaType::QString ? value->toString() : QString();
}

QCoro::Task<PageScriptResult> runPageScript(QPointer<WebPage> page, QString source)
{
    co_return co_await PageScriptAwaiter(std::move(page), std::move(source));
}

QString javaScriptStringLiteral(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // ["…"] without its brackets.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace velk
