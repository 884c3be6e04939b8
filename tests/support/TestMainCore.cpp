/*
 * Runs the tests under a QCoreApplication, made first so that it outlives every test.
 */
#include <QCoreApplication>

#include <support/InFlightSettled.h>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new velk::test::InFlightSettled);
    return RUN_ALL_TESTS();
}
