#include "ReminderWriter.h"

#include "Log.h"

#include <Platform/TaskList.h>
#include <VelkSupport/AfterFinished.h>

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr qint64 proposedDelay = 3600;
// Each call may wait on the server; a reminder asked for meanwhile gets a thread of its own.
constexpr int taskListThreadCount = 4;

using Opened = Expected<std::shared_ptr<platform::TaskList>, platform::TaskListError>;
using Added = Expected<QString, platform::TaskListError>;

// Threads of their own rather than Qt's shared pool, which the application waits for as it ends: a
// task-list server that stopped answering would hold up the quit until its calls time out. Never
// destroyed; the process's end ends a call still waiting.
QThreadPool& taskListThreads()
{
    static auto* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(taskListThreadCount);
        return made;
    }();
    return *pool;
}

// Runs the work on a worker thread and hands its result to `done` on the owner's thread, unless the
// owner went away meanwhile.
template <class Work, class Done>
void runThenReport(QObject* owner, Work work, Done done)
{
    afterFinished(QtConcurrent::run(&taskListThreads(), std::move(work)), owner, std::move(done));
}

} // namespace

ReminderWriter::ReminderWriter(ReminderHooks hooks, DueDateRule dueDate, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_dueDate(dueDate)
{
}

void ReminderWriter::create(const ReminderText& text, ReminderPreset preset)
{
    runThenReport(
        this,
        []() -> Opened {
            auto opened = platform::TaskList::openDefault();
            if (!opened)
                return unexpected(opened.error());
            return std::shared_ptr<platform::TaskList>(std::move(*opened));
        },
        [this, text, preset](const Opened& opened) {
            if (!opened)
                reportOpenFailure(opened.error());
            else
                continueWithList(text, preset, *opened);
        });
}

void ReminderWriter::reportOpenFailure(const platform::TaskListError& error)
{
    if (error.kind == platform::TaskListError::Kind::unreachable) {
        qCWarning(lcAttention).noquote() << u"reminders access request failed: "_s + error.message;
        m_hooks.alert(u"Reminders access required"_s,
                      u"Velk keeps reminders in the task list of Evolution Data Server, which is not available: "
                      u"install or start evolution-data-server, then try again."_s);
        return;
    }
    qCWarning(lcAttention).noquote() << u"no default task list: "_s + error.message;
    m_hooks.alert(u"No default Reminders list"_s,
                  u"Open your task list app (Evolution or GNOME To Do) once to set a default list, then try again."_s);
}

void ReminderWriter::continueWithList(const ReminderText& text, ReminderPreset preset,
                                      const std::shared_ptr<platform::TaskList>& list)
{
    const QDateTime now = m_hooks.now();
    std::optional<QDateTime> due = m_dueDate(preset, now, m_hooks.zone);
    if (preset == ReminderPreset::pickTime)
        due = m_hooks.pickDate(now.addSecs(proposedDelay));
    if (!due)
        return;

    const platform::TaskDraft draft{text.title, text.notes, due->toTimeZone(m_hooks.zone)};
    runThenReport(
        this, [list, draft] { return list->add(draft); },
        [this](const Added& added) {
            if (added)
                return;
            qCWarning(lcAttention).noquote() << u"failed to save reminder: "_s + added.error().message;
            m_hooks.alert(u"Couldn't save reminder"_s, added.error().message);
        });
}

} // namespace velk
