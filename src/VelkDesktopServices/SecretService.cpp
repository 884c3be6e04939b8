#include "SecretService.h"

// GLib's headers declare members named "signals", which Qt's keyword macros would break; every
// target is built with QT_NO_KEYWORDS, and GLib stays inside this file.
#include <libsecret/secret.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace velk::platform {

namespace {

// The schema other Secret Service tools use for plain passwords, so a user can find the items with
// them; the two attributes select the item.
const SecretSchema* genericPasswordSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.freedesktop.Secret.Generic";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

class Deadline;

// The calls in flight, so that ending them all ends each one; after that, every call ends as it starts.
struct CallsInFlight {
    std::mutex mutex;
    std::set<Deadline*> deadlines;
    bool ended = false;
};

CallsInFlight& callsInFlight()
{
    static CallsInFlight calls;
    return calls;
}

// Cancels the call in flight when the time-out passes, or when every call is ended. libsecret's
// synchronous calls run a private main loop that watches the cancellable, so a call blocked on a
// prompt or on a service that stopped answering returns as soon as it is cancelled.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds timeout)
        : m_cancellable(g_cancellable_new())
    {
        {
            CallsInFlight& calls = callsInFlight();
            const std::lock_guard lock(calls.mutex);
            calls.deadlines.insert(this);
            if (calls.ended)
                end();
        }
        m_watchdog = std::thread([this, timeout] {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait_for(lock, timeout, [this] { return m_callReturned; })) {
                m_expired = true;
                g_cancellable_cancel(m_cancellable);
            }
        });
    }

    ~Deadline()
    {
        {
            CallsInFlight& calls = callsInFlight();
            const std::lock_guard lock(calls.mutex);
            calls.deadlines.erase(this);
        }
        {
            std::lock_guard lock(m_mutex);
            m_callReturned = true;
        }
        m_wake.notify_one();
        m_watchdog.join();
        g_object_unref(m_cancellable);
    }

    // Called with the calls in flight locked.
    void end()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        g_cancellable_cancel(m_cancellable);
    }

    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return m_cancellable; }

    bool expired() const
    {
        std::lock_guard lock(m_mutex);
        return m_expired;
    }

    bool ended() const
    {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }

private:
    GCancellable* m_cancellable;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_callReturned = false;
    bool m_expired = false;
    bool m_ended = false;
    std::thread m_watchdog;
};

// The item proxies libsecret makes during a search subscribe to D-Bus signals in the calling
// thread's default main context, and dropping them leaves their clean-up to that context as idle
// callbacks. Without a context of its own a worker thread's default is the main thread's, which may
// never run again (a save just before exit): each search runs in a context of its own, drained once
// its items are gone. The shared service object is fetched before, so that it keeps the main
// thread's context for as long as it lives.
class CallContext {
public:
    CallContext()
        : m_context(g_main_context_new())
    {
        g_main_context_push_thread_default(m_context);
    }

    ~CallContext()
    {
        while (g_main_context_iteration(m_context, FALSE)) {
        }
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }

    CallContext(const CallContext&) = delete;
    CallContext& operator=(const CallContext&) = delete;

private:
    GMainContext* m_context;
};

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ItemListFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
struct ServiceUnref {
    void operator()(::SecretService* service) const { g_object_unref(service); }
};
struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using ItemList = std::unique_ptr<GList, ItemListFree>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;
using ServicePtr = std::unique_ptr<::SecretService, ServiceUnref>;

SecretStoreError makeError(SecretStoreError::Kind kind, int code, QString message)
{
    return SecretStoreError{kind, code, std::move(message)};
}

SecretStoreError errorFrom(const ErrorPtr& error, const Deadline& deadline)
{
    const int code = error ? error->code : 0;
    QString message = error ? QString::fromUtf8(error->message) : QString();
    if (deadline.ended())
        return makeError(SecretStoreError::Kind::failed, code, QStringLiteral("the call was ended as the application quits"));
    if (deadline.expired())
        return makeError(SecretStoreError::Kind::timedOut, code, std::move(message));
    if (error && error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        return makeError(SecretStoreError::Kind::locked, code, std::move(message));
    return makeError(SecretStoreError::Kind::failed, code, std::move(message));
}

SecretStoreError lockedError()
{
    return makeError(SecretStoreError::Kind::locked, SECRET_ERROR_IS_LOCKED, QStringLiteral("the item is locked"));
}

// The connection to the Secret Service that libsecret keeps for the process.
Expected<ServicePtr, SecretStoreError> sharedService(const Deadline& deadline)
{
    GError* rawError = nullptr;
    ServicePtr secretService(secret_service_get_sync(SECRET_SERVICE_NONE, deadline.cancellable(), &rawError));
    const ErrorPtr error(rawError);
    if (!secretService || error || deadline.expired())
        return unexpected(errorFrom(error, deadline));
    return secretService;
}

// The matching items, each unlocked when the service can unlock it without the user (a desktop may
// show its unlock prompt while the deadline runs). The caller holds the call's context.
Expected<ItemList, SecretStoreError> searchItems(::SecretService* secretService, const QString& service,
                                                 const QString& account, SecretSearchFlags flags, const Deadline& deadline)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    std::unique_ptr<GHashTable, HashTableUnref> attributes(secret_attributes_build(
        genericPasswordSchema(), "service", serviceText.constData(), "account", accountText.constData(), nullptr));
    GError* rawError = nullptr;
    ItemList items(secret_service_search_sync(secretService, genericPasswordSchema(), attributes.get(), flags,
                                              deadline.cancellable(), &rawError));
    ErrorPtr error(rawError);
    if (error || deadline.expired())
        return unexpected(errorFrom(error, deadline));
    return items;
}

} // namespace

Expected<std::optional<QByteArray>, SecretStoreError> lookupSecret(const QString& service, std::chrono::milliseconds timeout,
                                                                   const QString& account)
{
    const Deadline deadline(timeout);
    const auto secretService = sharedService(deadline);
    if (!secretService)
        return unexpected(secretService.error());
    const CallContext context;
    auto items = searchItems(secretService->get(), service, account,
                             static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), deadline);
    if (!items)
        return unexpected(items.error());
    if (!*items)
        return std::optional<QByteArray>();
    auto* item = SECRET_ITEM(items->get()->data);
    if (secret_item_get_locked(item))
        return unexpected(lockedError());
    const ValuePtr value(secret_item_get_secret(item));
    if (!value)
        return unexpected(makeError(SecretStoreError::Kind::failed, 0, QStringLiteral("the item has no secret")));
    gsize length = 0;
    const gchar* data = secret_value_get(value.get(), &length);
    return std::optional(QByteArray(data, static_cast<qsizetype>(length)));
}

Expected<void, SecretStoreError> updateSecret(const QString& service, std::chrono::milliseconds timeout, const QString& account,
                                              const QByteArray& secret)
{
    const Deadline deadline(timeout);
    const auto secretService = sharedService(deadline);
    if (!secretService)
        return unexpected(secretService.error());
    const CallContext context;
    auto items = searchItems(secretService->get(), service, account, SECRET_SEARCH_UNLOCK, deadline);
    if (!items)
        return unexpected(items.error());
    if (!*items) {
        return unexpected(makeError(SecretStoreError::Kind::itemNotFound, SECRET_ERROR_NO_SUCH_OBJECT,
                                    QStringLiteral("no such item")));
    }
    auto* item = SECRET_ITEM(items->get()->data);
    if (secret_item_get_locked(item))
        return unexpected(lockedError());
    const ValuePtr value(secret_value_new(secret.constData(), secret.size(), "text/plain"));
    GError* rawError = nullptr;
    const bool changed = secret_item_set_secret_sync(item, value.get(), deadline.cancellable(), &rawError);
    const ErrorPtr error(rawError);
    if (!changed || error || deadline.expired())
        return unexpected(errorFrom(error, deadline));
    return {};
}

Expected<void, SecretStoreError> addSecret(const QString& service, std::chrono::milliseconds timeout, const QString& account,
                                           const QByteArray& secret)
{
    const Deadline deadline(timeout);
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    QByteArray label = serviceText;
    label.append(' ').append(accountText);
    const ValuePtr value(secret_value_new(secret.constData(), secret.size(), "text/plain"));
    GError* rawError = nullptr;
    const bool stored = secret_password_store_binary_sync(
        genericPasswordSchema(), SECRET_COLLECTION_DEFAULT, label.constData(), value.get(), deadline.cancellable(),
        &rawError, "service", serviceText.constData(), "account", accountText.constData(), nullptr);
    const ErrorPtr error(rawError);
    if (!stored || error || deadline.expired())
        return unexpected(errorFrom(error, deadline));
    return {};
}

Expected<void, SecretStoreError> removeSecret(const QString& service, std::chrono::milliseconds timeout, const QString& account)
{
    const Deadline deadline(timeout);
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    GError* rawError = nullptr;
    // False without an error means there was nothing to delete.
    secret_password_clear_sync(genericPasswordSchema(), deadline.cancellable(), &rawError, "service",
                               serviceText.constData(), "account", accountText.constData(), nullptr);
    const ErrorPtr error(rawError);
    if (error || deadline.expired())
        return unexpected(errorFrom(error, deadline));
    return {};
}

void endSecretCalls()
{
    CallsInFlight& calls = callsInFlight();
    const std::lock_guard lock(calls.mutex);
    calls.ended = true;
    for (Deadline* deadline : calls.deadlines)
        deadline->end();
}

} // namespace velk::platform
