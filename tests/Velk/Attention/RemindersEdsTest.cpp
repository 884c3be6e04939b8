// Reminders written to Evolution Data Server's task list, with the registry and calendar factory
// of the system's packages running on a bus of the test's own. That bus can start nothing by
// itself, so no server ever runs with the real home folder.
#include "EvolutionDataServer.h"

#include <Velk/Attention/RemindersCapture.h>

#include <support/PrivateDBus.h>
#include <support/TempHome.h>
#include <support/WaitUntil.h>

#include <libecal/libecal.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::waitUntil;

namespace {

struct Alert {
    QString message;
    QString informativeText;
};

// The tasks of the default task list, each as its iCalendar component; empty when it cannot be read.
QList<ICalComponent*> readTasks()
{
    QList<ICalComponent*> tasks;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, nullptr);
    if (!registry)
        return tasks;
    ESource* source = e_source_registry_ref_default_task_list(registry);
    EClient* client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_TASKS, guint32(-1), nullptr, nullptr);
    GSList* objects = nullptr;
    if (client && e_cal_client_get_object_list_sync(E_CAL_CLIENT(client), "#t", &objects, nullptr, nullptr)) {
        for (GSList* item = objects; item; item = item->next)
            tasks.append(i_cal_component_clone(static_cast<ICalComponent*>(item->data)));
        e_util_free_nullable_object_slist(objects);
    }
    if (client)
        g_object_unref(client);
    g_object_unref(source);
    g_object_unref(registry);
    return tasks;
}

void freeTasks(QList<ICalComponent*>& tasks)
{
    for (ICalComponent* task : tasks)
        g_object_unref(task);
    tasks.clear();
}

QString timeText(ICalTime* time)
{
    gchar* ical = i_cal_time_as_ical_string(time);
    const QString text = QString::fromUtf8(ical);
    g_free(ical);
    g_object_unref(time);
    return text;
}

} // namespace

TEST(RemindersEds, AReminderReadsBackFromTheTaskListAndWithoutOneTheAlertSaysSo)
{
    velk::test::TempHome home;
    velk::test::PrivateDBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    // Before anything in this process opens the session bus, which GLib keeps for the process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    qputenv("GSETTINGS_BACKEND", "memory");

    const QTimeZone berlin("Europe/Berlin");
    QList<Alert> alerts;
    RemindersCapture capture({
        .alert = [&](const QString& message, const QString& text) { alerts.append({message, text}); },
        .pickDate = [](const QDateTime&) { return std::nullopt; },
        .now = [&] { return QDateTime(QDate(2026, 3, 28), QTime(12, 0), berlin); },
        .zone = berlin,
        .openUrl = [](const QUrl&) { return false; },
        .notesFolder = home.filePath(u"notes"_s),
    });
    const QString selection = u"  deploy failed on staging \n\tsee build 42, step 3; retry\n\n  ping @ops, ok?  "_s;

    capture.createReminder(selection, ReminderPreset::tomorrowMorning);
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(alerts.first().message, u"Reminders access required"_s);
    EXPECT_TRUE(alerts.first().informativeText.contains(u"evolution-data-server"_s));

    velk::test::EvolutionDataServer server(bus.address());
    ASSERT_TRUE(server.start());
    alerts.clear();
    capture.createReminder(selection, ReminderPreset::tomorrowMorning);
    QList<ICalComponent*> tasks;
    ASSERT_TRUE(waitUntil(
        [&] {
            freeTasks(tasks);
            tasks = readTasks();
            return !tasks.isEmpty() || !alerts.isEmpty();
        },
        std::chrono::seconds(60)));
    ASSERT_TRUE(alerts.isEmpty()) << alerts.first().message.toStdString() << ": "
                                  << alerts.first().informativeText.toStdString();
    ASSERT_EQ(tasks.size(), 1);
    ICalComponent* task = tasks.first();
    EXPECT_EQ(QString::fromUtf8(i_cal_component_get_summary(task)), u"deploy failed on staging"_s);
    EXPECT_EQ(QString::fromUtf8(i_cal_component_get_description(task)), u"see build 42, step 3; retry\nping @ops, ok?"_s);
    // Due at nine on the wall clock, the morning after the clocks went forward.
    EXPECT_EQ(timeText(i_cal_component_get_due(task)), u"20260329T090000"_s);

    ICalComponent* alarm = i_cal_component_get_first_component(task, I_CAL_VALARM_COMPONENT);
    ASSERT_NE(alarm, nullptr);
    ICalProperty* action = i_cal_component_get_first_property(alarm, I_CAL_ACTION_PROPERTY);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(i_cal_property_get_action(action), I_CAL_ACTION_DISPLAY);
    ICalProperty* triggerProperty = i_cal_component_get_first_property(alarm, I_CAL_TRIGGER_PROPERTY);
    ASSERT_NE(triggerProperty, nullptr);
    ICalTrigger* trigger = i_cal_property_get_trigger(triggerProperty);
    EXPECT_EQ(timeText(i_cal_trigger_get_time(trigger)), u"20260329T070000Z"_s);
    g_object_unref(trigger);
    g_object_unref(triggerProperty);
    g_object_unref(action);
    g_object_unref(alarm);
    freeTasks(tasks);

    // A second reminder in the same process opens the list again and lands beside the first.
    capture.createReminder(u"second"_s, ReminderPreset::tomorrowMorning);
    ASSERT_TRUE(waitUntil(
        [&] {
            freeTasks(tasks);
            tasks = readTasks();
            return tasks.size() == 2 || !alerts.isEmpty();
        },
        std::chrono::seconds(60)));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.first().message.toStdString() << ": "
                                  << alerts.first().informativeText.toStdString();
    freeTasks(tasks);
}
