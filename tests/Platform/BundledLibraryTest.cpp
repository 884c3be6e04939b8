#include <Platform/BundledLibrary.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk::platform {
namespace {

// Both loaders hand the failure on as the user's message: it must say what is missing, and nothing
// may call through a null entry point.
TEST(BundledLibrary, ResolvesTheEntryPointOrNamesWhatIsMissing)
{
    const QString built = QStringLiteral(DESKTOP_SERVICES_LIBRARY);
    EXPECT_TRUE(resolveBundled(built, "velkDesktopServices"));

    const auto noEntryPoint = resolveBundled(built, "velkNoSuchEntryPoint");
    ASSERT_FALSE(noEntryPoint);
    EXPECT_TRUE(noEntryPoint.error().contains(u"velkNoSuchEntryPoint"_s)) << noEntryPoint.error().toStdString();

    const auto noLibrary = resolveBundled(u"/nonexistent/velk-missing.so"_s, "velkDesktopServices");
    ASSERT_FALSE(noLibrary);
    EXPECT_TRUE(noLibrary.error().contains(u"velk-missing.so"_s)) << noLibrary.error().toStdString();
}

} // namespace
} // namespace velk::platform
