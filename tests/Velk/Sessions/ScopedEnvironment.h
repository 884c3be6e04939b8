/*
 * The first change to a variable records its earlier state in a map, and the destructor writes
 * that state back when the scope ends.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <map>
#include <optional>

namespace velk::test {

// Sets or unsets environment variables for the lifetime of the object and restores them afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const char* name, const QByteArray& value)
    {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name)
    {
        remember(name);
        qunsetenv(name);
    }

private:
    void remember(const char* name)
    {
        // Only the first call for a name records anything, so after two sets the value from before
        // both comes back.
        if (m_saved.count(name) == 0)
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }

    // An empty optional means the variable was absent, unlike one set to empty text.
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

} // namespace velk::test
