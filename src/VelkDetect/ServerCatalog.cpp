/*
 * Recognises development processes by checking a fixed, ordered table of rules against a process's
 * executable and arguments. A lookup reduces the executable to its base name, then walks the table
 * until a rule's name and both argument conditions fit, and returns that rule's role and label.
 */
#include "ServerCatalog.h"

#include "PathBaseName.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk::detect::ServerCatalog {

namespace {

QList<Rule> buildRules()
{
    using enum Role;
    // Order matters where rules share an executable: a python command line that satisfies both the
    // manage.py and the http.server rule gets the Django label, because that rule comes first.
    return {
        {u"next"_s, {}, {u"dev"_s}, httpServer, u"Next.js dev server"_s},
        {u"node"_s, {u"next/dist/bin/next"_s}, {u"dev"_s}, httpServer, u"Next.js dev server"_s},
        {u"node"_s, {u"next-server"_s}, {}, httpServer, u"Next.js dev server"_s},
        {u"vite"_s, {}, {}, httpServer, u"Vite"_s},
        {u"rails"_s, {}, {u"s"_s, u"server"_s}, httpServer, u"Rails server"_s},
        {u"python"_s, {u"manage.py"_s, u"runserver"_s}, {}, httpServer, u"Django dev server"_s},
        {u"python3"_s, {u"manage.py"_s, u"runserver"_s}, {}, httpServer, u"Django dev server"_s},
        {u"python"_s, {u"http.server"_s}, {}, httpServer, u"Python http.server"_s},
        {u"python3"_s, {u"http.server"_s}, {}, httpServer, u"Python http.server"_s},
        {u"flask"_s, {}, {u"run"_s}, httpServer, u"Flask"_s},
        {u"uvicorn"_s, {}, {}, httpServer, u"Uvicorn"_s},
        {u"gunicorn"_s, {}, {}, httpServer, u"Gunicorn"_s},
        {u"bun"_s, {}, {u"dev"_s, u"--hot"_s}, httpServer, u"Bun"_s},
        {u"hugo"_s, {}, {u"serve"_s}, httpServer, u"Hugo"_s},
        {u"jekyll"_s, {}, {u"serve"_s}, httpServer, u"Jekyll"_s},
        {u"expo"_s, {}, {u"start"_s}, httpServer, u"Expo"_s},
        {u"tsc"_s, {}, {u"--watch"_s, u"-w"_s}, watcher, u"TypeScript watcher"_s},
        {u"nodemon"_s, {}, {}, watcher, u"nodemon"_s},
        {u"jest"_s, {}, {u"--watch"_s}, watcher, u"Jest watcher"_s},
        {u"vitest"_s, {}, {u"--watch"_s, u"watch"_s}, watcher, u"Vitest watcher"_s},
        {u"esbuild"_s, {}, {u"--watch"_s}, watcher, u"esbuild watcher"_s},
        {u"webpack"_s, {}, {u"--watch"_s, u"-w"_s, u"serve"_s}, watcher, u"webpack"_s},
        {u"tail"_s, {}, {u"-f"_s, u"-F"_s}, logTail, u"tail -f"_s},
        {u"kubectl"_s, {u"logs"_s}, {u"-f"_s}, logTail, u"kubectl logs"_s},
        {u"docker"_s, {u"logs"_s}, {u"-f"_s}, logTail, u"docker logs"_s},
        {u"journalctl"_s, {}, {u"-f"_s}, logTail, u"journalctl"_s},
    };
}

bool fits(const Rule& rule, QStringView exeName, const QStringList& args)
{
    if (rule.exe != exeName)
        return false;
    // A substring test, so that "/app/node_modules/next/dist/bin/next" satisfies the required text
    // "next/dist/bin/next" wherever the package is installed.
    const auto someArgContains = [&](const QString& text) {
        return std::any_of(args.begin(), args.end(), [&](const QString& arg) { return arg.contains(text); });
    };
    if (!std::all_of(rule.required.begin(), rule.required.end(), someArgContains))
        return false;
    // Whole arguments are compared here, unlike above: "dev" does not accept "device", and "-f"
    // does not accept "-fn". For "python3 manage.py runserver", oneOf is empty, so the two
    // required texts suffice.
    return rule.oneOf.isEmpty()
        || std::any_of(args.begin(), args.end(), [&](const QString& arg) { return rule.oneOf.contains(arg); });
}

} // namespace

const QList<Rule>& rules()
{
    // Initialisation of a function-local static is thread-safe, so concurrent first calls build
    // the table once.
    static const QList<Rule> table = buildRules();
    return table;
}

std::optional<Entry> match(const QString& executable, const QStringList& args)
{
    // This is a view rather than a copy; it is used only while executable is alive.
    const QStringView exeName = pathBaseName(executable);
    for (const Rule& rule : rules()) {
        if (fits(rule, exeName, args))
            return Entry{rule.role, rule.label};
    }
    return std::nullopt;
}

} // namespace velk::detect::ServerCatalog
