#pragma once

#include "../Sessions/SessionStoreFixture.h"

#include <Velk/Sessions/SessionStore.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>

#include <memory>
#include <vector>

namespace velk::test {

// A temporary home with a real session store and a window registry of the test's own, and
// window models made over them.
class WindowFixture : public SessionStoreFixture {
public:
    WindowSessionModel& makeWindow(bool registered = true)
    {
        m_models.push_back(std::make_unique<WindowSessionModel>(WindowID::make(), store, windows));
        if (registered)
            windows.registerModel(*m_models.back());
        return *m_models.back();
    }

    SessionStore store;
    WindowStore windows;

private:
    std::vector<std::unique_ptr<WindowSessionModel>> m_models;
};

} // namespace velk::test
