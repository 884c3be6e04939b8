/*
 * Opens the default task list through the loaded service table, reporting a load failure as an
 * unreachable list.
 */
#include "TaskList.h"

#include "DesktopServices.h"

namespace velk::platform {

Expected<std::unique_ptr<TaskList>, TaskListError> TaskList::openDefault()
{
    const auto services = desktopServices();
    if (!services)
        return unexpected(TaskListError{TaskListError::Kind::unreachable, services.error()});
    return (*services)->openDefaultTaskList();
}

} // namespace velk::platform
