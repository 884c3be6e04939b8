#include <Velk/Shell/WebPageRendering.h>

#include <QApplication>

#include <support/InFlightSettled.h>
#include <support/TempHome.h>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Listing tests at build time and plain test runs need no display; tests/run-under-xvfb sets xcb.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Web views draw as they do in the application.
    velk::drawWebPagesInSoftware();
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        ::testing::AddGlobalTestEnvironment(new velk::test::InFlightSettled);
        result = RUN_ALL_TESTS();
    }
    velk::test::TempHome::removeRecreatedHomes();
    return result;
}
