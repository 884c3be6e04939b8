#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// A quit begun while the GUI thread is held elsewhere (the probe never returns to its event loop) ends
// the process all the same, cleanly, within the deadline and a margin for a busy machine.
TEST(QuitDeadline, AQuitTheGuiThreadNeverCarriesOutEndsTheProcess)
{
    for (const QString& how : {u"signal"_s, u"quit"_s}) {
        SCOPED_TRACE(how.toStdString());
        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QStringLiteral(QUIT_DEADLINE_PROBE), {how});
        while (!probe.canReadLine() && probe.waitForReadyRead(60000)) {
        }
        ASSERT_EQ(probe.readLine().trimmed(), "ready");
        QElapsedTimer quitting;
        quitting.start();
        if (how == u"signal"_s)
            ::kill(pid_t(probe.processId()), SIGTERM);
        else
            probe.write("quit\n");
        ASSERT_TRUE(probe.waitForFinished(60000)) << "the process still runs a minute after its quit began";
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.exitCode(), 0);
        EXPECT_LT(quitting.elapsed(), 3000);
    }
}

} // namespace
