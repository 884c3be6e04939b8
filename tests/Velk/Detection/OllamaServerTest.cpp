/*
 * Runs the backend against a real Ollama process, and is skipped where none is installed. SetUp
 * picks a free port and starts the server on it, the test waits until a probe succeeds, and
 * TearDown stops the process. As the model folder is empty, each request for a model has to fail.
 */
#include <Velk/Detection/OllamaLLM.h>

#include <support/TempHome.h>
#include <support/WaitUntil.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

// The backend against a real Ollama server started for the test, with an empty model folder.
class OllamaServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString executable = QStandardPaths::findExecutable(u"ollama"_s);
        if (executable.isEmpty())
            GTEST_SKIP() << "no ollama executable on PATH";
        // Listening without a port number lets the system choose a free one. The socket must be
        // closed again before Ollama can bind that port.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = QString::number(probe.serverPort());
        probe.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"OLLAMA_HOST"_s, u"127.0.0.1:"_s + port);
        environment.insert(u"OLLAMA_MODELS"_s, home.filePath(u"models"_s));
        server.setProcessEnvironment(environment);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(executable, {u"serve"_s});
        ASSERT_TRUE(server.waitForStarted());
    }

    // gtest calls this after a skipped or failed SetUp too, when no process may be running.
    void TearDown() override
    {
        if (server.state() == QProcess::NotRunning)
            return;
        server.terminate();
        if (!server.waitForFinished(10000))
            server.kill();
    }

    QString baseURL() const { return u"http://127.0.0.1:"_s + port; }

    // Declared before the process, so the folder outlives it.
    test::TempHome home;
    QProcess server;
    QString port;
};

TEST_F(OllamaServerTest, ProbesListsAndFailsCleanlyOnAMissingModel)
{
    OllamaLLM ollama(baseURL(), u"velk-test-missing:0"_s);
    // A started process does not answer yet, so the probe is repeated for up to 30s.
    ASSERT_TRUE(test::waitUntil([&] { return QCoro::waitFor(ollama.probe()); }, 30s));
    EXPECT_EQ(QCoro::waitFor(ollama.listModels()), QStringList());

    EXPECT_TRUE(ollama.isAvailable());
    EXPECT_EQ(QCoro::waitFor(ollama.suggestReplies(u"Continue? [y/N]"_s)), QStringList());
    // The failed request for the missing model has withdrawn the availability that the probe had
    // established.
    EXPECT_FALSE(ollama.isAvailable());

    const std::unique_ptr<OllamaPullStream> pull = ollama.pull(u"velk-test-missing:0"_s);
    bool finished = false;
    bool failed = false;
    QObject::connect(pull.get(), &OllamaPullStream::finished, pull.get(), [&] { finished = true; });
    QObject::connect(pull.get(), &OllamaPullStream::failed, pull.get(), [&] { failed = true; });
    EXPECT_TRUE(test::waitUntil([&] { return finished || failed; }, 60s));
    EXPECT_TRUE(failed);
}

} // namespace
} // namespace velk
