/*
 * Starts a local ollama process on a port of its own and drives the settings model through a probe
 * and then a pull that has to fail. The test is skipped where no ollama is on the PATH.
 */
#include "../Detection/SettingsHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Settings/LLMSettingsModel.h>

#include <support/WaitUntil.h>

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

// The Detection pane's probe and pull against a real Ollama server with an empty model folder.
TEST(OllamaServerPaneTest, ProbesARealServerAndReportsAFailedPull)
{
    const QString executable = QStandardPaths::findExecutable(u"ollama"_s);
    if (executable.isEmpty())
        GTEST_SKIP() << "no ollama executable on PATH";
    test::SettingsHome home;
    // Listening without a port number makes the system pick an unused one; it is released again so
    // the server can bind it.
    QTcpServer free;
    ASSERT_TRUE(free.listen(QHostAddress::LocalHost));
    const QString port = QString::number(free.serverPort());
    free.close();
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"OLLAMA_HOST"_s, u"127.0.0.1:"_s + port);
    environment.insert(u"OLLAMA_MODELS"_s, home.filePath(u"models"_s));
    server.setProcessEnvironment(environment);
    server.start(executable, {u"serve"_s});
    ASSERT_TRUE(server.waitForStarted());

    QSettings().setValue(LLMPreference::modeKey, u"ollama"_s);
    QSettings().setValue(LLMPreference::ollamaBaseURLKey, QString(u"http://127.0.0.1:"_s + port));
    Keychain keychain;
    LLMPreference preference(keychain, {});
    LLMSettingsModel model(preference, keychain);
    // waitForStarted() only tells that the process runs, not that it accepts connections, so a
    // failed probe is followed by another until one succeeds or 30 seconds pass.
    EXPECT_TRUE(test::waitUntil([&] {
        if (!model.probing() && !model.reachable())
            model.probe();
        return !model.probing() && model.reachable();
    }, 30s));
    EXPECT_EQ(model.status().text, u"Needs model"_s);
    EXPECT_TRUE(model.showsDownloadBlock());

    model.startPull(u"velk-test-missing:0"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !model.pulling(); }, 60s));
    ASSERT_TRUE(model.pullError().has_value());
    EXPECT_TRUE(model.pullError()->startsWith(u"Pull failed: "_s)) << model.pullError()->toStdString();
    // A failed pull must not leave the requested name behind as the chosen model.
    EXPECT_EQ(preference.ollamaModel(), QString());

    server.terminate();
    // The server gets ten seconds to end by itself before it is killed.
    if (!server.waitForFinished(10000))
        server.kill();
}

} // namespace
} // namespace velk
