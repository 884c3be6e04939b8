/*
 * Chooses the capture at each call, building the desktop one only once it is needed.
 */
#include "SelectionCapture.h"

#include "RemindersCapture.h"

namespace velk {

namespace {

// Not owned; must outlive its installation.
SelectionCapture* installed = nullptr;

} // namespace

SelectionCapture& SelectionCapture::shared()
{
    if (installed)
        return *installed;
    static RemindersCapture desktop(RemindersCapture::desktopHooks());
    return desktop;
}

void SelectionCapture::setShared(SelectionCapture* capture)
{
    installed = capture;
}

} // namespace velk
