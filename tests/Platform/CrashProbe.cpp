// Installs the crash handler over the folder given, then dies the way the second argument says
// ("segv", "bus", "abort", "fpe", "ill") or exits normally ("exit").
#include <Platform/CrashHandler.h>

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The write must reach the processor: the undefined-behaviour sanitizer would stop the probe first.
__attribute__((no_sanitize("undefined"))) void writeThroughNull()
{
    int* volatile nowhere = nullptr;
    *nowhere = 42;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 || !velk::platform::installCrashHandler(QString::fromLocal8Bit(argv[1])))
        return 2;
    const char* how = argv[2];
    if (std::strcmp(how, "segv") == 0) {
        writeThroughNull();
    } else if (std::strcmp(how, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(how, "bus") == 0) {
        std::raise(SIGBUS);
    } else if (std::strcmp(how, "fpe") == 0) {
        std::raise(SIGFPE);
    } else if (std::strcmp(how, "ill") == 0) {
        std::raise(SIGILL);
    } else if (std::strcmp(how, "exit") == 0) {
        return 0;
    }
    std::fprintf(stderr, "still alive after %s\n", how);
    return 3;
}
