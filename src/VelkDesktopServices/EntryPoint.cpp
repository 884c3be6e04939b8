#include "EdsTaskList.h"
#include "SecretService.h"

#include <Platform/DesktopServices.h>

// What the application resolves once it has loaded this library.
extern "C" Q_DECL_EXPORT const velk::platform::DesktopServices* velkDesktopServices()
{
    using namespace velk::platform;
    static const DesktopServices services{&EdsTaskList::openDefault, &lookupSecret, &updateSecret, &addSecret,
                                          &removeSecret, &endSecretCalls};
    return &services;
}
