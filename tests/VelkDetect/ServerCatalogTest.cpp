/*
 * Pins two layers of server detection: matching one command line against an ordered rule table,
 * and walking a list of processes to pick the role to show. The parameterised cases check the
 * first layer with an executable path and an argument list alone. The detection cases then add
 * ports and ages, which decide whether a matched server counts and whether an unmatched listener
 * does. The remaining tests fix the make-up of the rule table and the accessors and equality of
 * the resulting role. The inputs are plain values, so no process is started and no port is opened.
 */
#include <VelkDetect/Classifier.h>
#include <VelkDetect/ServerCatalog.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::detect;
using Role = ServerCatalog::Role;
using Descendant = Classifier::Descendant;

namespace {

// The name becomes part of the gtest case name, so it may hold only letters, digits and
// underscores and must be unique in the suite. An expected value of nullopt means that no rule
// fits.
struct MatchCase {
    const char* name;
    QString executable;
    QStringList args;
    std::optional<ServerCatalog::Entry> expected;
};

// gtest finds this overload by argument-dependent lookup and prints the short name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class ServerCatalogMatch : public testing::TestWithParam<MatchCase> { };

TEST_P(ServerCatalogMatch, FindsTheFirstRuleThatFits)
{
    // The reference stays valid for the whole test, because gtest keeps the parameter. Whole
    // entries are compared below, so a right label under a wrong role still fails.
    const MatchCase& c = GetParam();
    EXPECT_EQ(ServerCatalog::match(c.executable, c.args), c.expected);
}

// Shared by three cases that reach it by different routes: the program's own name, a node process
// with the next script among its arguments, and a node process whose program name was rewritten.
const ServerCatalog::Entry nextJs{Role::httpServer, u"Next.js dev server"_s};

// The executable counts by its exact last path component: python3 fits, python3.11 and Vite do
// not. Required text may sit anywhere inside an argument, so the one argument
// "manage.py-runserver" satisfies both Django words. Alternatives have to equal an argument whole,
// which is why "hugo server" fits nothing although "server" contains "serve". The first argument,
// normally the program name, is searched like the others.
INSTANTIATE_TEST_SUITE_P(Cases, ServerCatalogMatch,
    testing::Values(
        MatchCase{"NextDev", u"/usr/local/bin/next"_s, {u"next"_s, u"dev"_s}, nextJs},
        MatchCase{"NextBuildFitsNothing", u"/usr/local/bin/next"_s, {u"next"_s, u"build"_s}, std::nullopt},
        MatchCase{"NodeRunningNextRequiredIsSubstring", u"/usr/bin/node"_s,
            {u"node"_s, u"/app/node_modules/next/dist/bin/next"_s, u"dev"_s}, nextJs},
        MatchCase{"NextServerInProgramName", u"/usr/bin/node"_s, {u"next-server (v14.2.3)"_s}, nextJs},
        MatchCase{"ViteAnyArguments", u"/p/node_modules/.bin/vite"_s, {u"vite"_s, u"--port"_s, u"5173"_s},
            ServerCatalog::Entry{Role::httpServer, u"Vite"_s}},
        MatchCase{"ExecutableNameIsCaseSensitive", u"/usr/bin/Vite"_s, {u"Vite"_s}, std::nullopt},
        MatchCase{"RailsConsoleFitsNothing", u"/usr/bin/rails"_s, {u"rails"_s, u"console"_s}, std::nullopt},
        MatchCase{"RailsS", u"/usr/bin/rails"_s, {u"rails"_s, u"s"_s},
            ServerCatalog::Entry{Role::httpServer, u"Rails server"_s}},
        MatchCase{"Django", u"/usr/bin/python3"_s, {u"python3"_s, u"/srv/site/manage.py"_s, u"runserver"_s},
            ServerCatalog::Entry{Role::httpServer, u"Django dev server"_s}},
        MatchCase{"DjangoBothRequiredInOneArgument", u"/usr/bin/python"_s, {u"python"_s, u"manage.py-runserver"_s},
            ServerCatalog::Entry{Role::httpServer, u"Django dev server"_s}},
        MatchCase{"DjangoMigrateFitsNothing", u"/usr/bin/python3"_s, {u"python3"_s, u"manage.py"_s, u"migrate"_s},
            std::nullopt},
        MatchCase{"PythonHttpServer", u"/usr/bin/python3"_s, {u"python3"_s, u"-m"_s, u"http.server"_s},
            ServerCatalog::Entry{Role::httpServer, u"Python http.server"_s}},
        MatchCase{"Python311FitsNothing", u"/usr/bin/python3.11"_s, {u"python3.11"_s, u"-m"_s, u"http.server"_s},
            std::nullopt},
        MatchCase{"HugoServerIsNotServe", u"/usr/bin/hugo"_s, {u"hugo"_s, u"server"_s}, std::nullopt},
        MatchCase{"BunHot", u"/usr/bin/bun"_s, {u"bun"_s, u"--hot"_s, u"index.ts"_s},
            ServerCatalog::Entry{Role::httpServer, u"Bun"_s}},
        MatchCase{"TscW", u"/p/node_modules/.bin/tsc"_s, {u"tsc"_s, u"-w"_s},
            ServerCatalog::Entry{Role::watcher, u"TypeScript watcher"_s}},
        MatchCase{"TscAloneFitsNothing", u"/usr/bin/tsc"_s, {u"tsc"_s}, std::nullopt},
        MatchCase{"VitestAloneFitsNothing", u"/usr/bin/vitest"_s, {u"vitest"_s}, std::nullopt},
        MatchCase{"VitestWatch", u"/usr/bin/vitest"_s, {u"vitest"_s, u"watch"_s},
            ServerCatalog::Entry{Role::watcher, u"Vitest watcher"_s}},
        MatchCase{"JestWatchAllFitsNothing", u"/usr/bin/jest"_s, {u"jest"_s, u"--watchAll"_s}, std::nullopt},
        MatchCase{"WebpackServeIsAWatcher", u"/usr/bin/webpack"_s, {u"webpack"_s, u"serve"_s},
            ServerCatalog::Entry{Role::watcher, u"webpack"_s}},
        MatchCase{"TailLowerF", u"/usr/bin/tail"_s, {u"tail"_s, u"-f"_s, u"/var/log/syslog"_s},
            ServerCatalog::Entry{Role::logTail, u"tail -f"_s}},
        MatchCase{"TailUpperF", u"/usr/bin/tail"_s, {u"tail"_s, u"-F"_s, u"app.log"_s},
            ServerCatalog::Entry{Role::logTail, u"tail -f"_s}},
        MatchCase{"TailNFitsNothing", u"/usr/bin/tail"_s, {u"tail"_s, u"-n"_s, u"20"_s}, std::nullopt},
        MatchCase{"KubectlLogsF", u"/usr/local/bin/kubectl"_s, {u"kubectl"_s, u"logs"_s, u"-f"_s, u"pod/web"_s},
            ServerCatalog::Entry{Role::logTail, u"kubectl logs"_s}},
        MatchCase{"KubectlLogsWithoutFFitsNothing", u"/usr/local/bin/kubectl"_s, {u"kubectl"_s, u"logs"_s, u"web"_s},
            std::nullopt},
        MatchCase{"DockerLogsF", u"/usr/bin/docker"_s, {u"docker"_s, u"logs"_s, u"-f"_s, u"db"_s},
            ServerCatalog::Entry{Role::logTail, u"docker logs"_s}},
        MatchCase{"JournalctlF", u"/usr/bin/journalctl"_s, {u"journalctl"_s, u"-f"_s},
            ServerCatalog::Entry{Role::logTail, u"journalctl"_s}},
        MatchCase{"OneOfMayBeTheProgramName", u"/usr/bin/flask"_s, {u"run"_s},
            ServerCatalog::Entry{Role::httpServer, u"Flask"_s}},
        MatchCase{"EmptyExecutable", u""_s, {u"vite"_s}, std::nullopt}),
    [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// The first fitting rule wins, so order is part of the contract. The two ends are checked by name
// and the middle by counts per role; adding a rule means changing the total and one of those
// counts.
TEST(ServerCatalog, HoldsTwentySixRulesInMatchOrder)
{
    const auto& rules = ServerCatalog::rules();
    // Fatal on a mismatch, so first() and last() are not reached with an empty table.
    ASSERT_EQ(rules.size(), 26);
    EXPECT_EQ(rules.first().exe, u"next"_s);
    EXPECT_EQ(rules.last().label, u"journalctl"_s);
    const auto countOf = [&](Role role) {
        return std::count_if(rules.begin(), rules.end(), [&](const auto& rule) { return rule.role == role; });
    };
    // 16 + 6 + 4 accounts for all 26 rules, so no rule can carry a role outside these three.
    EXPECT_EQ(countOf(Role::httpServer), 16);
    EXPECT_EQ(countOf(Role::watcher), 6);
    EXPECT_EQ(countOf(Role::logTail), 4);
}

// Builds the server form of a role. It accepts a missing port, which the equality test needs,
// while the servers expected from detection below all have one.
DetectedServerRole http(const QString& label, std::optional<int> port)
{
    return {DetectedServerRole::HttpServer{label, port}};
}

// Descendants are taken in list order, and the first that gives a role ends the walk. A matched
// server without a port is passed over, but a matched watcher or log tail needs none. A process
// that fits no rule still counts as a server under its base name if it listens and is at least
// five seconds old.
TEST(DetectServer, FirstDescendantThatYieldsARoleDecides)
{
    // The last two values are the listening port and the age in seconds. At age 1 this one is
    // still reported, so the five-second limit does not apply to a server found by rule.
    const Descendant nextDev{u"/usr/local/bin/next"_s, {u"next"_s, u"dev"_s}, 3000, 1};
    // At 60 seconds youth cannot be the reason for passing this one over; the missing port is.
    const Descendant nextDevNoPort{u"/usr/local/bin/next"_s, {u"next"_s, u"dev"_s}, std::nullopt, 60};
    const Descendant tscWatch{u"/usr/bin/tsc"_s, {u"tsc"_s, u"-w"_s}, std::nullopt, 0};
    const Descendant vite{u"/usr/bin/vite"_s, {u"vite"_s}, 5173, 0};
    // The port 9000 is dropped from the result, because a log-tail role carries none.
    const Descendant tailF{u"/usr/bin/tail"_s, {u"tail"_s, u"-f"_s, u"x.log"_s}, 9000, 0};
    const Descendant shell{u"/bin/zsh"_s, {u"-zsh"_s}, std::nullopt, 600};
    // Fits no rule, so age alone decides: 4 is refused, while 5 and 12 are accepted.
    const auto myserver = [](qint64 age) { return Descendant{u"/opt/x/myserver"_s, {u"myserver"_s}, 8080, age}; };
    const Descendant hugoServer{u"/usr/bin/hugo"_s, {u"hugo"_s, u"server"_s}, 1313, 5};
    // With no path there is no base name either, yet the port and the age of 30 are enough for a
    // server with an empty label.
    const Descendant emptyPath{u""_s, {}, 4000, 30};

    struct Case {
        const char* name;
        QList<Descendant> descendants;
        std::optional<DetectedServerRole> expected;
    };
    const Case cases[] = {
        {"http rule with port", {nextDev}, http(u"Next.js dev server"_s, 3000)},
        {"http rule without port is passed over", {nextDevNoPort}, std::nullopt},
        {"walk goes on past a portless server", {shell, nextDevNoPort, vite}, http(u"Vite"_s, 5173)},
        {"watcher needs no port", {tscWatch}, DetectedServerRole{DetectedServerRole::Watcher{u"TypeScript watcher"_s}}},
        {"log tail ignores its port", {tailF}, DetectedServerRole{DetectedServerRole::LogTail{u"tail -f"_s}}},
        {"watcher first wins", {tscWatch, vite}, DetectedServerRole{DetectedServerRole::Watcher{u"TypeScript watcher"_s}}},
        {"server first wins", {vite, tscWatch}, http(u"Vite"_s, 5173)},
        {"old unknown listener", {myserver(12)}, http(u"myserver"_s, 8080)},
        {"listener at exactly five seconds", {myserver(5)}, http(u"myserver"_s, 8080)},
        {"young unknown listener", {myserver(4)}, std::nullopt},
        {"young listener passed over for a later one", {myserver(4), vite}, http(u"Vite"_s, 5173)},
        {"unmatched rule falls back to base name", {hugoServer}, http(u"hugo"_s, 1313)},
        {"empty path gives empty label", {emptyPath}, http(u""_s, 4000)},
        {"no listener and no rule", {shell}, std::nullopt},
        {"empty list", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the failing row, which the comparison of two roles would not show.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Classifier::detectServer(c.descendants), c.expected);
    }
}

TEST(DetectedServerRole, ExposesLabelPortAndSymbol)
{
    const DetectedServerRole server = http(u"Vite"_s, 5173);
    EXPECT_EQ(server.label(), u"Vite"_s);
    // port() gives an optional, so this comparison also fails when the port is missing.
    EXPECT_EQ(server.port(), 5173);
    EXPECT_EQ(server.symbolName(), u"server.rack"_s);

    const DetectedServerRole watcher{DetectedServerRole::Watcher{u"nodemon"_s}};
    EXPECT_EQ(watcher.label(), u"nodemon"_s);
    EXPECT_EQ(watcher.port(), std::nullopt);
    EXPECT_EQ(watcher.symbolName(), u"arrow.triangle.2.circlepath"_s);

    const DetectedServerRole tail{DetectedServerRole::LogTail{u"journalctl"_s}};
    EXPECT_EQ(tail.port(), std::nullopt);
    EXPECT_EQ(tail.symbolName(), u"doc.text.below.ecg"_s);
}

TEST(DetectedServerRole, EqualityTakesCaseLabelAndPort)
{
    // Two missing ports count as equal, whereas a missing port differs from a present one.
    EXPECT_EQ(http(u"Vite"_s, std::nullopt), http(u"Vite"_s, std::nullopt));
    EXPECT_NE(http(u"Vite"_s, 5173), http(u"Vite"_s, std::nullopt));
    EXPECT_NE(http(u"Vite"_s, 5173), http(u"Vite"_s, 5174));
    EXPECT_NE(http(u"Vite"_s, 5173), http(u"vite"_s, 5173));
    // The labels are the same, so the kind of role alone has to make these unequal.
    EXPECT_NE(DetectedServerRole{DetectedServerRole::Watcher{u"x"_s}},
        DetectedServerRole{DetectedServerRole::LogTail{u"x"_s}});
}

} // namespace
