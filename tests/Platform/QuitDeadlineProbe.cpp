// A process whose GUI thread never comes back to its event loop once the quit begins: with "signal" the
// quit is a SIGTERM the loop would read, with "quit" the application's own Quit. Says "ready" first.
#include <Platform/QuitDeadline.h>
#include <Platform/TerminationSignals.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    velk::platform::QuitDeadline::install();
    velk::platform::TerminationSignals signals;
    const bool byQuit = argc > 1 && std::strcmp(argv[1], "quit") == 0;
    std::puts("ready");
    std::fflush(stdout);
    if (byQuit) {
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 1;
        velk::platform::QuitDeadline::begin();
    }
    for (;;)
        ::pause();
}
