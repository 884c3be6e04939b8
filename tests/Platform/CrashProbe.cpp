// Installs the crash handler over the folder given, then dies the way the second argument says
// ("segv", "bus", "abort", "fpe", "ill"), exits normally ("exit"), or says "ready" and waits for
// another process to send it a signal ("wait").
#include <Platform/CrashHandler.h>

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// A real protection fault through a pointer the compiler cannot see as invalid, so neither the
// optimiser nor the undefined-behaviour sanitizer takes the write away.
void writeToAnInaccessiblePage()
{
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        std::_Exit(3);
    *static_cast<volatile int*>(page) = 42;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 || !velk::platform::installCrashHandler(QString::fromLocal8Bit(argv[1])))
        return 2;
    const char* how = argv[2];
    if (std::strcmp(how, "segv") == 0) {
        writeToAnInaccessiblePage();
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
    } else if (std::strcmp(how, "wait") == 0) {
        std::puts("ready");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    std::fprintf(stderr, "still alive after %s\n", how);
    return 3;
}
