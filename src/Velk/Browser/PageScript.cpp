#include "PageScript.h"

#include "WebPage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

#include <coroutine>
#include <memory>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// A script with no value at all, not even undefined, never compiled or the page went away.
const auto noValue = u"the script did not run"_s;
// A renderer that ended never answers a script, neither one in flight nor one asked for later.
const auto rendererGone = u"the page stopped"_s;
// Nor does one busy with a script of the page's own that never yields: its scripts wait behind it.
const auto notAnswering = u"the page does not answer"_s;

std::optional<QString> haltFailure(const WebPage& page)
{
    switch (page.halt()) {
    case WebPage::Halt::rendererEnded:
        return rendererGone;
    case WebPage::Halt::notAnswering:
        return notAnswering;
    case WebPage::Halt::none:
    case WebPage::Halt::loadTimedOut:
        break;
    }
    return std::nullopt;
}

struct PendingScript {
    std::coroutine_handle<> waiter;
    PageScriptResult result;
    bool settled = false;
    QMetaObject::Connection pageGone;
    QMetaObject::Connection halted;
    QMetaObject::Connection replaced;
    QPointer<QTimer> deadline;
};

class PageScriptAwaiter {
public:
    PageScriptAwaiter(QPointer<WebPage> page, QString source,
                      std::optional<std::chrono::steady_clock::time_point> deadline)
        : m_page(std::move(page))
        , m_source(std::move(source))
        , m_deadline(deadline)
        , m_pending(std::make_shared<PendingScript>())
    {
    }

    bool await_ready() const { return !m_page || haltFailure(*m_page); }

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
        pending->halted = QObject::connect(m_page, &WebPage::haltChanged, QCoreApplication::instance(), [pending, page] {
            if (!page)
                return;
            if (const std::optional<QString> failure = haltFailure(*page))
                settle(pending, PageScriptResult{std::nullopt, *failure});
        });
        pending->replaced = QObject::connect(m_page, &WebPage::rendererReplaced, QCoreApplication::instance(),
                                             [pending] { settle(pending, PageScriptResult{std::nullopt, rendererGone}); });
        if (m_deadline) {
            const quint64 generation = m_page->documentGeneration();
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_deadline - std::chrono::steady_clock::now());
            auto* timer = new QTimer(QCoreApplication::instance());
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, QCoreApplication::instance(), [pending, page, generation] {
                if (pending->settled)
                    return;
                // Telling the page settles this script too, with the same words.
                if (page)
                    page->noteScriptUnanswered(generation);
                settle(pending, PageScriptResult{std::nullopt, page && page->halt() == WebPage::Halt::notAnswering
                                                                   ? notAnswering
                                                                   : noValue});
            });
            pending->deadline = timer;
            timer->start(std::max(left, std::chrono::milliseconds(0)));
        }
        m_page->runJavaScript(m_source, [pending, page, errorsBefore](const QVariant& value) {
            // However late, an answer says the page is no longer held.
            if (page)
                page->noteScriptAnswered();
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
            return PageScriptResult{std::nullopt, m_page ? haltFailure(*m_page).value_or(rendererGone) : noValue};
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
        QObject::disconnect(pending->halted);
        QObject::disconnect(pending->replaced);
        if (pending->deadline) {
            pending->deadline->stop();
            pending->deadline->deleteLater();
        }
        pending->result = std::move(result);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [pending] { pending->waiter.resume(); }, Qt::QueuedConnection);
    }

    QPointer<WebPage> m_page;
    QString m_source;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    std::shared_ptr<PendingScript> m_pending;
};

} // namespace

QString PageScriptResult::text() const
{
    return value && value->typeId() == QMetaType::QString ? value->toString() : QString();
}

QCoro::Task<PageScriptResult> runPageScript(QPointer<WebPage> page, QString source,
                                            std::optional<std::chrono::steady_clock::time_point> deadline)
{
    co_return co_await PageScriptAwaiter(std::move(page), std::move(source), deadline);
}

QString javaScriptStringLiteral(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // ["…"] without its brackets.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace velk
