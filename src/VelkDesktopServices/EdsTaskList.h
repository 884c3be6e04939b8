/*
 * Opens the default task list and adds tasks to it, keeping the library's registry and client
 * behind Handles so this header needs no GLib types.
 */
#pragma once

#include <Platform/TaskList.h>

namespace velk::platform {

// The default task list through libecal.
class EdsTaskList final : public TaskList {
public:
    static Expected<std::unique_ptr<TaskList>, TaskListError> openDefault();
    ~EdsTaskList() override;

    Expected<QString, TaskListError> add(const TaskDraft& draft) override;

private:
    struct Handles;
    explicit EdsTaskList(std::unique_ptr<Handles> handles);

    std::unique_ptr<Handles> m_handles;
};

} // namespace velk::platform
