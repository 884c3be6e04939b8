/*
 * Runs the source registry and the calendar factory as child processes on the bus it was given,
 * and reports them ready in two stages. It first waits until both service names are registered on
 * that bus, then until a client can really open the default task list. The child processes stay in
 * m_processes until the destructor stops them one after the other.
 */
#include "EvolutionDataServer.h"

#include <support/WaitUntil.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <libecal/libecal.h>

using namespace Qt::StringLiterals;

namespace velk::test {

namespace {

const QString registryName = u"org.gnome.evolution.dataserver.Sources5"_s;
const QString calendarName = u"org.gnome.evolution.dataserver.Calendar8"_s;
const QString libexec = u"/usr/libexec/"_s;
constexpr auto startTimeout = std::chrono::seconds(60);

// The registry owns its name before it has published its built-in sources, and until then the
// calendar factory refuses the default task list as unknown.
bool defaultTaskListOpens()
{
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, nullptr);
    if (!registry)
        return false;
    ESource* source = e_source_registry_ref_default_task_list(registry);
    // No error is collected, so a failure shows just as a null client, which the caller's wait
    // takes as "not yet" and tries again.
    EClient* client =
        source ? e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_TASKS, guint32(-1), nullptr, nullptr) : nullptr;
    const bool opens = client != nullptr;
    if (client)
        g_object_unref(client);
    if (source)
        g_object_unref(source);
    g_object_unref(registry);
    return opens;
}

} // namespace

EvolutionDataServer::EvolutionDataServer(QString busAddress)
    : m_busAddress(std::move(busAddress))
{
}

EvolutionDataServer::~EvolutionDataServer()
{
    // Each process gets 10 seconds to end after terminate() before it is killed, then up to 5 more
    // so that it is reaped before its QProcess is destroyed.
    for (const auto& process : m_processes) {
        process->terminate();
        if (!process->waitForFinished(10000))
            process->kill();
        process->waitForFinished(5000);
    }
}

bool EvolutionDataServer::start()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_busAddress);
    environment.insert(u"GSETTINGS_BACKEND"_s, u"memory"_s);
    for (const QString& program : {u"evolution-source-registry"_s, u"evolution-calendar-factory"_s}) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(libexec + program, {});
        // A process started earlier in the loop is already in m_processes, so the destructor still
        // stops it after this return.
        if (!process->waitForStarted())
            return false;
        m_processes.push_back(std::move(process));
    }
    QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, u"eds-watch"_s);
    const bool ready = waitUntil(
        [&] {
            return bus.interface()->isServiceRegistered(registryName).value() &&
                   bus.interface()->isServiceRegistered(calendarName).value();
        },
        startTimeout);
    QDBusConnection::disconnectFromBus(u"eds-watch"_s);
    // The second wait has its own 60 seconds, and is skipped when the names never appeared.
    return ready && waitUntil(defaultTaskListOpens, startTimeout);
}

} // namespace velk::test
