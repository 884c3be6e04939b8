/*
 * Derives the pane's title, message and button states from the controller on each call, so the
 * tick of a recent copy is the only display state stored here. The controller's path, title and
 * status signals are folded into one changed(), after which a listener reads the getters again;
 * new blocks are not announced here. Once the controller is destroyed the strings are empty, the
 * copy button is hidden and copy does nothing.
 */
#include "MarkdownPanePresenter.h"

#include "MarkdownController.h"

#include <QPointer>
#include <QTimer>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

constexpr auto copiedTick = 1200ms;

} // namespace

MarkdownPanePresenter::MarkdownPanePresenter(MarkdownController& controller, QObject* parent)
    : QObject(parent)
    , m_controller(&controller)
{
    connect(&controller, &MarkdownController::pathChanged, this, &MarkdownPanePresenter::changed);
    connect(&controller, &MarkdownController::displayNameChanged, this, &MarkdownPanePresenter::changed);
    connect(&controller, &MarkdownController::statusChanged, this, &MarkdownPanePresenter::changed);
}

QString MarkdownPanePresenter::title() const
{
    if (!m_controller)
        return {};
    if (m_controller->displayName())
        return *m_controller->displayName();
    if (m_controller->path())
        return m_controller->path()->toLocalFile();
    return {};
}

bool MarkdownPanePresenter::showsCopyButton() const
{
    return m_controller && m_controller->status().kind != MarkdownController::Status::Kind::waitingForCreate;
}

QString MarkdownPanePresenter::message() const
{
    if (!m_controller)
        return {};
    const MarkdownController::Status& status = m_controller->status();
    switch (status.kind) {
    case MarkdownController::Status::Kind::waitingForCreate:
        return u"Waiting for content at "_s + status.url.toLocalFile();
    case MarkdownController::Status::Kind::readError:
        return u"Couldn't read file: "_s + status.message;
    case MarkdownController::Status::Kind::idle:
        break;
    }
    return {};
}

void MarkdownPanePresenter::copy()
{
    if (!m_controller)
        return;
    // The callback runs after the file has been read off the GUI thread, when the presenter may be
    // gone, so it captures a guarded pointer.
    QPointer<MarkdownPanePresenter> self = this;
    m_controller->copySource([self] {
        if (!self)
            return;
        self->setJustCopied(true);
        // With the presenter as context, destroying it cancels the call. Copies at 0 and 1000 ms
        // start two timers: the first clears the tick at 1200 ms, and the second, at 2200 ms,
        // finds it clear and emits nothing.
        QTimer::singleShot(copiedTick, self, [self] { self->setJustCopied(false); });
    });
}

void MarkdownPanePresenter::setJustCopied(bool copied)
{
    if (copied == m_justCopied)
        return;
    m_justCopied = copied;
    Q_EMIT changed();
}

} // namespace velk
