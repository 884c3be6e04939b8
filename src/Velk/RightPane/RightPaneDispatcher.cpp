#include "RightPaneDispatcher.h"

#include "PaneReply.h"
#include "PaneReplyRules.h"
#include "PaneRequest.h"

#include <Velk/AgentChannel/AgentReplyError.h>
#include <Velk/AgentChannel/RunFolder.h>
#include <Velk/AgentChannel/VelkAskRequest.h>
#include <Velk/Browser/BrowserAvailability.h>
#include <Velk/Browser/BrowserController.h>
#include <Velk/Browser/BrowserPreference.h>
#include <Velk/Browser/PageHaltText.h>
#include <Velk/Browser/WebPage.h>
#include <Velk/Documents/DiagramController.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>
#include <VelkSupport/Overloaded.h>

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

using sync::BrowseRequest;
using sync::DiagramRequest;
using sync::MarkdownPath;

// The terminal closed before its request was served: nobody can see the pane any more.
PaneReply sessionGone()
{
    return PaneReply::error(agentReplyText(AgentReplyError::noSuchSession));
}

// A page that halted answers every request at once with why; one that halts while a request waits
// ends that request the same way.
std::optional<PaneReply> haltReply(const BrowserController& pane)
{
    if (const std::optional<QString> reason = pane.haltReason())
        return PaneReply::error(*reason);
    return std::nullopt;
}

// Reads one field after the page has loaded, or once the wait has given up on the page's parts or
// on the element asked for. A wait that ended with the document itself still arriving reads nothing:
// what came of it so far is not the page. The controller may go with its terminal while the page is
// awaited.
QCoro::Task<PaneReply> readPage(QPointer<BrowserController> pane, BrowseRequest::Read read)
{
    if (std::optional<PaneReply> halted = haltReply(*pane))
        co_return *halted;
    QCoro::Task<BrowserController::PageWait> loading = pane->waitForLoad(read.waitFor);
    const BrowserController::PageWait waited = co_await loading;
    if (!pane)
        co_return sessionGone();
    if (std::optional<PaneReply> halted = haltReply(*pane))
        co_return *halted;
    if (waited == BrowserController::PageWait::documentUnfinished && pane->page())
        co_return PaneReply::error(PageHaltText::unfinishedLoadError(pane->page()->url(), WebPage::answerTimeout()));
    PaneReply reply = PaneReply::answer();
    switch (read.field) {
    case BrowseRequest::ReadField::url:
        reply = PaneReply::answer(pane->currentURLString());
        break;
    case BrowseRequest::ReadField::title: {
        QCoro::Task<QString> reading = pane->pageTitle();
        reply = PaneReply::answer(co_await reading);
        break;
    }
    case BrowseRequest::ReadField::text: {
        QCoro::Task<QString> reading = pane->pageText();
        reply = PaneReply::answer(co_await reading);
        break;
    }
    case BrowseRequest::ReadField::screenshot: {
        QCoro::Task<std::optional<QByteArray>> shooting = pane->screenshotPNG();
        const std::optional<QByteArray> png = co_await shooting;
        reply = screenshotReply(png);
        break;
    }
    }
    if (!pane)
        co_return sessionGone();
    if (std::optional<PaneReply> halted = haltReply(*pane))
        co_return *halted;
    co_return reply;
}

QCoro::Task<PaneReply> evaluateInPage(QPointer<BrowserController> pane, QString js)
{
    if (std::optional<PaneReply> halted = haltReply(*pane))
        co_return *halted;
    QCoro::Task<BrowserController::PageWait> loading = pane->waitForLoad(std::nullopt);
    co_await loading;
    if (!pane)
        co_return sessionGone();
    if (std::optional<PaneReply> halted = haltReply(*pane))
        co_return *halted;
    QCoro::Task<BrowserController::Evaluation> evaluation = pane->evaluate(std::move(js));
    const BrowserController::Evaluation result = co_await evaluation;
    if (!pane)
        co_return sessionGone();
    if (std::optional<PaneReply> halted = haltReply(*pane))
        co_return *halted;
    co_return evaluationReply(result.isError, result.text);
}

// The session is used only before the first wait: it may close while a page is awaited.
QCoro::Task<PaneReply> handleBrowseRequest(BrowseRequest request, TerminalSession& session)
{
    BrowserController& controller = session.browserController();
    const std::optional<QString> engineRefusal = BrowserAvailability::refusal();
    const std::optional<QString> refusal = browseRefusal(request.kind, engineRefusal,
                                                         BrowserPreference::shared().allowAgentReads(),
                                                         controller.webView() != nullptr);
    if (refusal) {
        // The pane an agent opens shows the user the same reason.
        const bool opens = std::holds_alternative<BrowseRequest::Open>(request.kind)
            || std::holds_alternative<BrowseRequest::Nav>(request.kind);
        if (engineRefusal && opens)
            controller.showPane();
        co_return PaneReply::error(*refusal);
    }

    if (const auto* read = std::get_if<BrowseRequest::Read>(&request.kind)) {
        QCoro::Task<PaneReply> reading = readPage(&controller, *read);
        co_return co_await reading;
    }
    if (auto* eval = std::get_if<BrowseRequest::Eval>(&request.kind)) {
        QCoro::Task<PaneReply> evaluation = evaluateInPage(&controller, std::move(eval->js));
        co_return co_await evaluation;
    }
    // The rest act at once; a page being opened is not awaited, a later read waits for it.
    WebPage* page = controller.page();
    std::visit(Overloaded{
                   [&](const BrowseRequest::Open& open) { controller.open(open.url, open.fresh); },
                   [&](const BrowseRequest::Nav& nav) { controller.load(nav.url); },
                   [&](const BrowseRequest::Close&) { controller.close(); },
                   [&](const BrowseRequest::Reload&) {
                       if (page)
                           page->reload();
                   },
                   [&](const BrowseRequest::Back&) {
                       if (page)
                           page->back();
                   },
                   [&](const BrowseRequest::Forward&) {
                       if (page)
                           page->forward();
                   },
                   [](const BrowseRequest::Read&) {},
                   [](const BrowseRequest::Eval&) {},
               },
               request.kind);
    co_return PaneReply::answer();
}

PaneReply handleMarkdownRequest(const MarkdownPath& request, const TerminalSession& session)
{
    WindowSessionModel* window = WindowStore::shared().windowModelFor(session.id());
    if (!window)
        return PaneReply::error(u"md: markdown controller unavailable"_s);
    MarkdownController& viewer = window->markdownController();
    if (const std::optional<QString> refusal = markdownRefusal(request.kind, viewer.path()))
        return PaneReply::error(*refusal);
    return std::visit(Overloaded{
                          [&](const MarkdownPath::Open& open) {
                              viewer.open(open.url);
                              return PaneReply::answer();
                          },
                          [&](const MarkdownPath::Close&) {
                              viewer.close();
                              return PaneReply::answer();
                          },
                          [&](const MarkdownPath::Read&) { return PaneReply::answer(markdownReadAnswer(viewer.path())); },
                          [&](const MarkdownPath::Reveal&) {
                              viewer.revealInFinder();
                              return PaneReply::answer();
                          },
                      },
                      request.kind);
}

// A drawing is answered at once, before anything is drawn; where the web engine may not start, the
// pane opens to show why, and the agent hears it too.
PaneReply drawingReply()
{
    const std::optional<QString> refusal = BrowserAvailability::refusal();
    return refusal ? PaneReply::error(*refusal) : PaneReply::answer();
}

PaneReply handleDiagramRequest(const DiagramRequest& request, TerminalSession& session)
{
    return std::visit(Overloaded{
                          [&](const DiagramRequest::OpenInline& open) {
                              session.diagramController().show(open.dsl);
                              return drawingReply();
                          },
                          [&](const DiagramRequest::OpenFile& open) {
                              session.diagramController().open(open.url);
                              return drawingReply();
                          },
                          [&](const DiagramRequest::Close&) {
                              session.diagramController().close();
                              return PaneReply::answer();
                          },
                          [&](const DiagramRequest::Read&) {
                              return PaneReply::answer(diagramReadAnswer(session.diagramSource()));
                          },
                      },
                      request.kind);
}

} // namespace

QCoro::Task<> dispatchRightPaneRequest(VelkAskRequest request, QPointer<TerminalSession> session)
{
    const RunFolder runFolder(runDirectoryPath());
    Expected<PaneRequest, QString> parsed = parsePaneRequest(request);
    if (!parsed) {
        paneReplyError(runFolder, parsed.error(), request.id);
        co_return;
    }
    PaneReply reply = sessionGone();
    if (session) {
        if (auto* browse = std::get_if<sync::BrowseRequest>(&*parsed)) {
            QCoro::Task<PaneReply> handling = handleBrowseRequest(std::move(*browse), *session);
            reply = co_await handling;
        } else if (const auto* markdown = std::get_if<sync::MarkdownPath>(&*parsed)) {
            reply = handleMarkdownRequest(*markdown, *session);
        } else {
            reply = handleDiagramRequest(std::get<sync::DiagramRequest>(*parsed), *session);
        }
    }
    writePaneReply(runFolder, reply, request.id);
}

void rightPaneDispatchTask(const VelkAskRequest& request, TerminalSession& session)
{
    // Queued on the application, not on the session: a terminal closed before the task runs still
    // has its request answered.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [request, session = QPointer<TerminalSession>(&session)] { dispatchRightPaneRequest(request, session); },
        Qt::QueuedConnection);
}

} // namespace velk
