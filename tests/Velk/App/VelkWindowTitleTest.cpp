// The window's title names the tab shown and follows the title the program in it sets, with real
// shells on their pseudo-terminals in a temporary home.
#include "../Windows/WindowFixture.h"

#include <Velk/App/AppCommands.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/Sessions/FrontSession.h>

#include <QPointer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

class VelkWindowTitle : public ::testing::Test, public test::WindowFixture {
protected:
    VelkWindowTitle() { store.setMonitoringPolicyStore(&policyStore); }
    ~VelkWindowTitle() override
    {
        // The window goes before commands and the fixture's store, which it was given and which
        // are destroyed after this body. If a test ended before making a window, the pointer is
        // null and the delete does nothing.
        delete m_window.data();
        FrontSession::setActiveSession(nullptr);
    }

    AppCommands commands{WindowStore::shared(), {}};
    QPointer<VelkWindow> m_window;
};

TEST_F(VelkWindowTitle, FollowsTheProgramsTitleOfTheTabShownOnly)
{
    m_window = new VelkWindow(WindowID::make(), store, commands, {});
    m_window->show();
    TerminalSession& first = m_window->model().newTerminal(u"first"_s);
    ASSERT_TRUE(waitForShell(first));
    // The shell's printf turns \033 and \007 into the real control bytes, so the echoed command
    // line itself sets no title.
    type(first, u"printf '\\033]0;%s\\007' building\r"_s);
    ASSERT_TRUE(test::waitUntil([&] { return m_window->windowTitle() == u"building"_s; }));

    TerminalSession& second = m_window->model().newTerminal(u"second"_s);
    ASSERT_TRUE(waitForShell(second));
    EXPECT_EQ(m_window->windowTitle(), second.displayTitle());
    type(first, u"printf '\\033]0;%s\\007' hidden\r"_s);
    // Waiting for the first tab's own title proves the sequence was processed; without it the next
    // check could pass merely because the output had not arrived.
    ASSERT_TRUE(test::waitUntil([&] { return first.displayTitle() == u"hidden"_s; }));
    EXPECT_EQ(m_window->windowTitle(), second.displayTitle());
    type(second, u"printf '\\033]2;%s\\007' testing\r"_s);
    ASSERT_TRUE(test::waitUntil([&] { return m_window->windowTitle() == u"testing"_s; }));

    // The title set while the tab was hidden must show at once, so there is no wait here.
    m_window->model().select(TabEntry::terminal(first.id()));
    EXPECT_EQ(m_window->windowTitle(), u"hidden"_s);
}

} // namespace
} // namespace velk
