#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The table of known development processes: HTTP servers, file watchers and log tails, recognised
// by executable name and arguments. Pure and callable from any thread.
namespace velk::detect::ServerCatalog {

enum class Role { httpServer, watcher, logTail };

struct Rule {
    QString exe; // the executable's base name, compared case-sensitively
    QStringList required; // each must occur inside some argument (named so: `requires` is a keyword)
    QStringList oneOf; // some argument must equal one of these exactly; empty means no condition
    Role role = Role::httpServer;
    QString label;
};

struct Entry {
    Role role = Role::httpServer;
    QString label;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// In match order; built on first use and never changed.
const QList<Rule>& rules();

// The first rule that fits; args is argv with the program name first, which the conditions see too.
std::optional<Entry> match(const QString& executable, const QStringList& args);

} // namespace velk::detect::ServerCatalog
