#pragma once

#include <VelkSupport/Expected.h>

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace velk::platform {

// A task to add: due at the wall-clock minute of `due` in its own time zone, wherever the user
// is then, with a display alarm at the exact moment `due`.
struct TaskDraft {
    QString summary;
    std::optional<QString> description;
    QDateTime due;
};

struct TaskListError {
    enum class Kind {
        unreachable, // no Evolution Data Server on the session bus, no task list, or no client library
        noDefaultList, // the registry names no task list, or it cannot be opened
        saveFailed,
    };

    Kind kind = Kind::unreachable;
    QString message;
};

// The user's default task list in Evolution Data Server. Every call blocks until the server
// answered, so callers use it from a worker thread; one thread at a time. The client comes from the
// desktop services' library (DesktopServices.h), loaded at the first openDefault().
class TaskList {
public:
    // Unreachable, with the loader's message, when the desktop services' library cannot be loaded.
    static Expected<std::unique_ptr<TaskList>, TaskListError> openDefault();
    virtual ~TaskList() = default;
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;

    // The new task's unique id.
    virtual Expected<QString, TaskListError> add(const TaskDraft& draft) = 0;

protected:
    TaskList() = default;
};

} // namespace velk::platform
