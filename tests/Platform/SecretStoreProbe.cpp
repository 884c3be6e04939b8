// One SecretStore call in a process of its own, for tests that need a bus other than their own:
// libsecret keeps one connection to one bus for the life of a process.
//   secret-store-probe TIMEOUT_MS lookup|update|add|remove|lookup-ending-all ACCOUNT [SECRET_HEX]
// Prints "absent", "value HEX", "ok" or "error KIND CODE". lookup-ending-all looks up on a thread of
// its own while the main thread ends every call, as a quit does.

#include <Platform/SecretStore.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;
using velk::platform::SecretStore;
using velk::platform::SecretStoreError;

namespace {

const char* kindName(SecretStoreError::Kind kind)
{
    switch (kind) {
    case SecretStoreError::Kind::itemNotFound:
        return "itemNotFound";
    case SecretStoreError::Kind::locked:
        return "locked";
    case SecretStoreError::Kind::timedOut:
        return "timedOut";
    case SecretStoreError::Kind::failed:
        return "failed";
    }
    return "?";
}

int report(const SecretStoreError& error)
{
    std::printf("error %s %d\n", kindName(error.kind), error.code);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4)
        return 2;
    const SecretStore store(u"com.velk.app"_s, std::chrono::milliseconds(arguments[1].toInt()));
    const QString& operation = arguments[2];
    const QString& account = arguments[3];
    const QByteArray secret = QByteArray::fromHex(arguments.value(4).toLatin1());

    if (operation == u"lookup" || operation == u"lookup-ending-all") {
        velk::Expected<std::optional<QByteArray>, SecretStoreError> found;
        if (operation == u"lookup") {
            found = store.lookup(account);
        } else {
            std::thread looking([&] { found = store.lookup(account); });
            SecretStore::endAllCalls();
            looking.join();
        }
        if (!found)
            return report(found.error());
        if (!*found)
            std::printf("absent\n");
        else
            std::printf("value %s\n", (*found)->toHex().constData());
        return 0;
    }
    velk::Expected<void, SecretStoreError> done;
    if (operation == u"update")
        done = store.update(account, secret);
    else if (operation == u"add")
        done = store.add(account, secret);
    else if (operation == u"remove")
        done = store.remove(account);
    else
        return 2;
    if (!done)
        return report(done.error());
    std::printf("ok\n");
    return 0;
}
