// When the web engine may start: as root only with its sandbox turned off by the user.
#include <Velk/Browser/BrowserAvailability.h>

#include <support/ScopedEnvironment.h>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Both tests compare the whole message, so a change to its wording, even to the space that joins
// the two literals, fails them.
const QString asRoot = u"The built-in browser does not run as root. Set QTWEBENGINE_DISABLE_SANDBOX=1 to run it "
                       "without its sandbox."_s;

TEST(BrowserAvailability, OnlyARootWithTheSandboxOnIsRefused)
{
    EXPECT_EQ(BrowserAvailability::refusal(true, false), asRoot);
    EXPECT_EQ(BrowserAvailability::refusal(true, true), std::nullopt);
    EXPECT_EQ(BrowserAvailability::refusal(false, false), std::nullopt);
    EXPECT_EQ(BrowserAvailability::refusal(false, true), std::nullopt);
}

TEST(BrowserAvailability, TheProcessReadsTheEnginesOwnVariables)
{
    // The overload without arguments looks at the process itself, so its refusals can be seen only
    // under uid 0. The test above covers other users by passing both facts in.
    if (geteuid() != 0)
        GTEST_SKIP() << "only an effective root is ever refused";
    struct Case {
        const char* name;
        // Absent and empty are different cases: with no flags given, nullopt expects a refusal and
        // an empty value does not.
        std::optional<QByteArray> disableSandbox;
        std::optional<QByteArray> flags;
        bool refused;
    };
    const Case cases[] = {
        {"neither variable", std::nullopt, std::nullopt, true},
        {"flags without the switch", std::nullopt, "--disable-gpu", true},
        {"a longer switch is another switch", std::nullopt, "--no-sandboxing", true},
        {"the variable", "1", std::nullopt, false},
        // The engine looks only at whether the variable is there.
        {"the variable, empty", "", std::nullopt, false},
        {"the switch among flags", std::nullopt, "--disable-gpu --no-sandbox", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are given in every round, nullopt included, so that a value inherited
        // from the calling shell does not decide a case.
        test::ScopedEnvironment disable("QTWEBENGINE_DISABLE_SANDBOX", c.disableSandbox);
        test::ScopedEnvironment flags("QTWEBENGINE_CHROMIUM_FLAGS", c.flags);
        EXPECT_EQ(BrowserAvailability::refusal(), c.refused ? std::optional(asRoot) : std::nullopt);
    }
}

} // namespace
} // namespace velk
