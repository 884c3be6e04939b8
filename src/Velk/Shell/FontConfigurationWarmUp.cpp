#include "FontConfigurationWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace velk {

void warmUpFontConfiguration()
{
    // The configuration is made once per process; whichever thread asks first makes it, and the
    // font database finds it ready. A process that ends at once (a second launch handing over to
    // the first) waits for the thread as it exits.
    static std::jthread reader([] { FcInit(); });
}

} // namespace velk
