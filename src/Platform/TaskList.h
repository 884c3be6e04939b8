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
        unreachable, // no Evolution Data Server on the session bus, or it has no task list
        noDefaultList, // the registry names no task list, or it cannot be opened
        saveFailed,
    };

    Kind kind = Kind::unreachable;
    QString message;
};

// The user's default task list in Evolution Data Server, through libecal. Every call blocks until
// the server answered, so callers use it from a worker thread; one thread at a time.
class TaskList {
public:
    static Expected<std::unique_ptr<TaskList>, TaskListError> openDefault();
    ~TaskList();
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;

    // The new task's unique id.
    Expected<QString, TaskListError> add(const TaskDraft& draft);

private:
    struct Handles;
    explicit TaskList(std::unique_ptr<Handles> handles);

    std::unique_ptr<Handles> m_handles;
};

} // namespace velk::platform
