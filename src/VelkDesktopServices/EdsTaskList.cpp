#include "EdsTaskList.h"

#include <QUuid>

#include <libecal/libecal.h>

using namespace Qt::StringLiterals;

namespace velk::platform {

namespace {

// Opening does not wait for the list's backend to be online: the local list always is, and a
// remote one keeps what is written while offline and sends it later.
constexpr guint32 doNotWaitForConnected = guint32(-1);
constexpr auto builtinTaskList = "system-task-list";

template <class T>
struct Unref {
    void operator()(T* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <class T>
using GPointer = std::unique_ptr<T, Unref<T>>;

QString takeMessage(GError* error)
{
    const QString message = error ? QString::fromUtf8(error->message) : u"unknown error"_s;
    g_clear_error(&error);
    return message;
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// A wall-clock time with no time zone: the task is due at that time wherever the user is.
GPointer<ICalTime> floatingMinute(const QDateTime& due)
{
    const QDate date = due.date();
    const QTime time = due.time();
    GPointer<ICalTime> value(i_cal_time_new_null_time());
    i_cal_time_set_date(value.get(), date.year(), date.month(), date.day());
    i_cal_time_set_time(value.get(), time.hour(), time.minute(), 0);
    i_cal_time_set_is_date(value.get(), FALSE);
    return value;
}

GPointer<ICalTime> utcMoment(const QDateTime& moment)
{
    return GPointer<ICalTime>(i_cal_time_new_from_timet_with_zone(time_t(moment.toSecsSinceEpoch()), FALSE,
                                                                  i_cal_timezone_get_utc_timezone()));
}

GPointer<ICalComponent> displayAlarm(const TaskDraft& draft)
{
    GPointer<ICalComponent> alarm(i_cal_component_new_valarm());
    i_cal_component_take_property(alarm.get(), i_cal_property_new_action(I_CAL_ACTION_DISPLAY));
    i_cal_component_take_property(alarm.get(), i_cal_property_new_description(utf8(draft.summary).constData()));
    GPointer<ICalTrigger> trigger(i_cal_trigger_new_from_int(0));
    i_cal_trigger_set_time(trigger.get(), utcMoment(draft.due).get());
    i_cal_component_take_property(alarm.get(), i_cal_property_new_trigger(trigger.get()));
    return alarm;
}

GPointer<ICalComponent> todo(const TaskDraft& draft, const QString& uid)
{
    GPointer<ICalComponent> task(i_cal_component_new_vtodo());
    // The setters escape the text: a selection with commas, semicolons or line breaks stays whole.
    i_cal_component_set_uid(task.get(), utf8(uid).constData());
    i_cal_component_set_summary(task.get(), utf8(draft.summary).constData());
    if (draft.description)
        i_cal_component_set_description(task.get(), utf8(*draft.description).constData());
    i_cal_component_set_dtstamp(task.get(), utcMoment(QDateTime::currentDateTimeUtc()).get());
    i_cal_component_set_due(task.get(), floatingMinute(draft.due).get());
    i_cal_component_add_component(task.get(), displayAlarm(draft).get());
    return task;
}

} // namespace

struct EdsTaskList::Handles {
    GPointer<ESourceRegistry> registry;
    GPointer<ECalClient> client;
};

EdsTaskList::EdsTaskList(std::unique_ptr<Handles> handles)
    : m_handles(std::move(handles))
{
}

EdsTaskList::~EdsTaskList() = default;

Expected<std::unique_ptr<TaskList>, TaskListError> EdsTaskList::openDefault()
{
    auto handles = std::make_unique<Handles>();
    GError* error = nullptr;
    handles->registry.reset(e_source_registry_new_sync(nullptr, &error));
    if (!handles->registry)
        return unexpected(TaskListError{TaskListError::Kind::unreachable, takeMessage(error)});

    // Without a running registry the registry object still comes, empty: no task list at all means
    // there is nothing to write to.
    GList* lists = e_source_registry_list_enabled(handles->registry.get(), E_SOURCE_EXTENSION_TASK_LIST);
    if (!lists)
        return unexpected(TaskListError{TaskListError::Kind::unreachable, u"Evolution Data Server has no task list"_s});
    g_list_free_full(lists, g_object_unref);
    // The default falls back to the built-in list, which libecal insists on: ask only when it exists.
    GPointer<ESource> builtin(e_source_registry_ref_source(handles->registry.get(), builtinTaskList));
    GPointer<ESource> source(builtin ? e_source_registry_ref_default_task_list(handles->registry.get()) : nullptr);
    if (!source || !e_source_get_enabled(source.get()))
        return unexpected(TaskListError{TaskListError::Kind::noDefaultList, u"no default task list"_s});
    EClient* client =
        e_cal_client_connect_sync(source.get(), E_CAL_CLIENT_SOURCE_TYPE_TASKS, doNotWaitForConnected, nullptr, &error);
    if (!client)
        return unexpected(TaskListError{TaskListError::Kind::noDefaultList, takeMessage(error)});
    handles->client.reset(E_CAL_CLIENT(client));
    return std::unique_ptr<TaskList>(new EdsTaskList(std::move(handles)));
}

Expected<QString, TaskListError> EdsTaskList::add(const TaskDraft& draft)
{
    const GPointer<ICalComponent> task = todo(draft, QUuid::createUuid().toString(QUuid::WithoutBraces));
    GError* error = nullptr;
    gchar* uid = nullptr;
    if (!e_cal_client_create_object_sync(m_handles->client.get(), task.get(), E_CAL_OPERATION_FLAG_NONE, &uid,
                                         nullptr, &error))
        return unexpected(TaskListError{TaskListError::Kind::saveFailed, takeMessage(error)});
    const QString created = QString::fromUtf8(uid);
    g_free(uid);
    return created;
}

} // namespace velk::platform
