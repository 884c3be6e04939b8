/*
 * Runs the language model settings pane against a scripted Ollama server and checks what it shows,
 * stores and asks for. In most cases open writes mode, model and address to the settings, then
 * builds the preference, the shared front if wanted, and the pane, which starts a probe for the
 * server's models. Status, notice and picker are settled only once that probe has ended, so cases
 * wait for it first. Downloads use the same server, which can hold back a reply while a case
 * changes something in the middle. The byte count texts are checked on their own at the end.
 */
#include "../Detection/SettingsHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>
#include <Velk/Detection/NetworkLLMBackendFactory.h>
#include <Velk/Settings/ByteCountText.h>
#include <Velk/Settings/LLMSettingsModel.h>

#include <support/FakeOllamaServer.h>
#include <support/WaitUntil.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using test::FakeOllamaServer;
using Reply = FakeOllamaServer::Reply;
using Tone = LLMSettingsModel::Tone;
using Line = LLMSettingsModel::Line;

constexpr qint64 mebibyte = 1024 * 1024;

// Builds the body of a streamed download answer: one text a line, with a line feed after the last
// one too.
QByteArray lines(std::initializer_list<const char*> texts)
{
    QByteArray body;
    for (const char* text : texts)
        body.append(text).append('\n');
    return body;
}

// An address where nothing listens.
QString refusingAddress()
{
    // The system picks a free port, and closing it again leaves an address that refuses at once,
    // with no time-out to wait for.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // Read before the close, since a closed server reports port 0.
    const QString address = u"http://127.0.0.1:"_s + QString::number(probe.serverPort());
    probe.close();
    return address;
}

class LLMSettingsModelTest : public ::testing::Test {
protected:
    // The pane as a user opens it, with the settings already chosen; on its own, or in the application
    // beside the shared front that has configured the chosen backend.
    void open(LLMPreferenceMode mode, const QString& ollamaModel = {}, const QString& address = {},
              bool inTheApplication = false)
    {
        QSettings settings;
        settings.setValue(LLMPreference::modeKey, toString(mode));
        settings.setValue(LLMPreference::ollamaModelKey, ollamaModel);
        // An empty address means the fixture's own fake server.
        settings.setValue(LLMPreference::ollamaBaseURLKey, address.isEmpty() ? server.baseUrl() : address);
        // Written out before the preference is built, so that it starts from these values.
        settings.sync();
        // The old pane and front go before the preference they were built on is replaced, which
        // lets a case call open repeatedly, once for each row of its table.
        model.reset();
        front.reset();
        preference = std::make_unique<LLMPreference>(keychain, LLMPreference::Deployment{});
        if (inTheApplication) {
            // Configured before the pane exists, as in the running application. Without this
            // branch front stays null, and the pane does its own asking.
            front = std::make_unique<LocalLLM>(*preference, std::make_unique<NetworkLLMBackendFactory>());
            front->configure();
        }
        model = std::make_unique<LLMSettingsModel>(*preference, keychain, front.get());
        model->shown();
    }

    // Returns at once if no probe is running, so the probe must have been started before. A
    // time-out ends this helper only; the calling case goes on.
    void waitForProbe() { ASSERT_TRUE(test::waitUntil([this] { return !model->probing(); })); }

    void waitForPullEnd() { ASSERT_TRUE(test::waitUntil([this] { return !model->pulling(); })); }

    // The index names one request to the server's respond and isConnectionOpen. It is -1 until a
    // download request has arrived, which is what cases wait on.
    int pullRequestIndex() const
    {
        const auto pulls = server.requests("POST", "/api/pull");
        return pulls.isEmpty() ? -1 : pulls.last().index;
    }

    test::SettingsHome home;
    FakeOllamaServer server;
    Keychain keychain;
    // Declared in the order they depend on each other: destruction runs backwards, so the pane
    // goes first, then the front, then the preference.
    std::unique_ptr<LLMPreference> preference;
    std::unique_ptr<LocalLLM> front;
    std::unique_ptr<LLMSettingsModel> model;
};

TEST_F(LLMSettingsModelTest, AServerThatDoesNotAnswerGivesTheRedTextAndAFreeModelField)
{
    server.route("GET", "/api/tags", Reply::json(200, R"({"models":[]})"));
    struct Case {
        const char* name;
        QString address;
    };
    // A path on the same server: the pane appends /api/tags to it, so this address gets its own
    // slow reply.
    const QString slow = server.baseUrl() + u"/slow"_s;
    Reply late = Reply::json(200, R"({"models":[{"name":"llama3.2:1b"}]})");
    // The late answer is a good one, with a model in it. The case passes only if the probe gives
    // up before three seconds are over.
    late.delay = 3s;
    server.route("GET", "/slow/api/tags", late);
    for (const Case& c : {Case{"refused", refusingAddress()}, Case{"three seconds late", slow},
                          Case{"no URL at all", u"not a url"_s}}) {
        SCOPED_TRACE(c.name);
        open(LLMPreferenceMode::ollama, u"llama3.2:1b"_s, c.address);
        waitForProbe();
        EXPECT_FALSE(model->reachable());
        // The notice quotes the address as it was entered, even when it is no URL.
        EXPECT_EQ(model->notice(),
                  (Line{u"Couldn't reach Ollama at "_s + c.address + u". Is the Ollama app running?"_s, Tone::red}));
        EXPECT_EQ(model->status(), (Line{u"Not reachable"_s, Tone::orange}));
        // With no list to pick from, the picker is gone, and the download is not offered either.
        EXPECT_FALSE(model->showsModelPicker());
        EXPECT_FALSE(model->showsDownloadBlock());
    }
}

TEST_F(LLMSettingsModelTest, ListedModelsFillThePickerAndOllamaWithoutAModelTakesTheFirst)
{
    server.setModels({u"llama3.2:1b"_s, u"qwen2.5:3b"_s});
    open(LLMPreferenceMode::ollama);
    // Until the first answer is in, the pane must not claim that the server was reached.
    EXPECT_EQ(model->status().text, u"Not reachable"_s);
    waitForProbe();

    EXPECT_EQ(preference->mode(), LLMPreferenceMode::ollama);
    // In ollama mode the probe stores the first listed model as the choice; the automatic cases
    // further down must leave the choice empty.
    EXPECT_EQ(preference->ollamaModel(), u"llama3.2:1b"_s);
    EXPECT_EQ(QSettings().value(LLMPreference::ollamaModelKey).toString(), u"llama3.2:1b"_s);
    EXPECT_TRUE(model->showsModelPicker());
    EXPECT_EQ(model->modelRows(), (QList<LLMSettingsModel::ModelRow>{{u"llama3.2:1b"_s, u"llama3.2:1b"_s},
                                                                      {u"qwen2.5:3b"_s, u"qwen2.5:3b"_s}}));
    EXPECT_EQ(model->status(), (Line{u"Reachable"_s, Tone::green}));
    EXPECT_EQ(model->notice(), std::nullopt);
    EXPECT_FALSE(model->showsDownloadBlock());
}

TEST_F(LLMSettingsModelTest, StatusNoticeAndPickerRowsFollowTheModeAndModel)
{
    server.setModels({u"llama3.2:1b"_s});
    struct Case {
        const char* name;
        LLMPreferenceMode mode;
        QString model;
        Line status;
        std::optional<Line> notice;
        QStringList rows;
    };
    // Without a stored model the picker starts with a prompt row. A stored model that the server
    // lacks stays selected and gets a row of its own, marked as not installed, after the listed
    // ones.
    const Case cases[] = {
        {"auto runs on the first listed model", LLMPreferenceMode::automatic, {}, {u"Reachable"_s, Tone::green},
         Line{u"No model is selected, so Velk uses llama3.2:1b, the first model Ollama lists."_s, Tone::secondary},
         {u"— pick a model —"_s, u"llama3.2:1b"_s}},
        {"a stored model the server lacks", LLMPreferenceMode::automatic, u"mistral:7b"_s, {u"Reachable"_s, Tone::green},
         std::nullopt, {u"llama3.2:1b"_s, u"mistral:7b (not installed)"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.mode, c.model);
        waitForProbe();
        EXPECT_EQ(preference->ollamaModel(), c.model) << "the probe stores no model outside ollama mode";
        EXPECT_EQ(model->status(), c.status);
        EXPECT_EQ(model->notice(), c.notice);
        QStringList rows;
        for (const auto& row : model->modelRows())
            rows.append(row.text);
        EXPECT_EQ(rows, c.rows);
        // The server has a model here, but not the recommended qwen2.5:3b, and the download is
        // still on offer.
        EXPECT_TRUE(model->showsDownloadBlock());
    }

    // A server holding no model at all: one must be pulled, in ollama mode and in auto alike.
    server.setModels({});
    const Line pullOne{u"Ollama has no model installed. Detection is using the prompt heuristic until you pull one."_s,
                       Tone::orange};
    // Opened anew for each mode, so the probe sees the emptied list.
    for (const LLMPreferenceMode mode : {LLMPreferenceMode::ollama, LLMPreferenceMode::automatic}) {
        SCOPED_TRACE(toString(mode).toStdString());
        open(mode);
        waitForProbe();
        EXPECT_EQ(model->status(), (Line{u"Needs model"_s, Tone::orange}));
        EXPECT_EQ(model->notice(), pullOne);
        EXPECT_FALSE(model->showsModelPicker());
        EXPECT_TRUE(model->showsDownloadBlock());
    }
}

TEST_F(LLMSettingsModelTest, AutoWithoutAModelRunsOnTheFirstListedModelAndSaysSo)
{
    server.setModels({u"llama3.2:1b"_s, u"qwen2.5:3b"_s});
    server.route("POST", "/api/chat",
                 FakeOllamaServer::chatAnswer(uR"({"reasoning":"r","isWaitingForInput":true,"kind":"yesNo","question":"Deploy?"})"_s));
    open(LLMPreferenceMode::automatic, {}, {}, true);
    waitForProbe();
    // Checked before asking, because without a backend in use the question below could give no
    // verdict.
    ASSERT_TRUE(front->isChosenBackendAvailable());
    EXPECT_EQ(model->status(), (Line{u"Reachable"_s, Tone::green}));
    EXPECT_EQ(model->notice(),
              (Line{u"No model is selected, so Velk uses llama3.2:1b, the first model Ollama lists."_s, Tone::secondary}));
    // Runs the event loop until the coroutine is done, so the server in this same thread can
    // answer meanwhile.
    const auto verdict = QCoro::waitFor(front->detectAttention(u"Deploy? [y/N]"_s));
    ASSERT_TRUE(verdict.has_value());
    // The request body shows which model detection really used; it must be the one the notice
    // names.
    const QJsonObject asked = QJsonDocument::fromJson(server.requests("POST", "/api/chat").last().body).object();
    EXPECT_EQ(asked.value(u"model"_s).toString(), u"llama3.2:1b"_s);
    EXPECT_TRUE(preference->ollamaModel().isEmpty()) << "the choice stays the user's";
    EXPECT_EQ(QSettings().value(LLMPreference::ollamaModelKey).toString(), QString());

    // A server with no model: detection has none to run on, also while the next probe runs.
    server.setModels({});
    open(LLMPreferenceMode::automatic, {}, {}, true);
    waitForProbe();
    EXPECT_FALSE(front->isChosenBackendAvailable());
    model->testConnection();
    // Makes sure the next check falls within the running probe: the status must hold at "Needs
    // model" and not change to something else in between.
    ASSERT_TRUE(model->probing());
    EXPECT_EQ(model->status(), (Line{u"Needs model"_s, Tone::orange}));
    waitForProbe();
    EXPECT_EQ(model->status(), (Line{u"Needs model"_s, Tone::orange}));
}

TEST_F(LLMSettingsModelTest, OllamaChosenWithoutAModelRunsOnTheFirstListedModelBeforeThePaneIsShown)
{
    server.setModels({u"llama3.2:1b"_s, u"qwen2.5:3b"_s});
    // Written by hand and not through open, which would also build and show the pane. Here the
    // front must find its model alone.
    QSettings settings;
    settings.setValue(LLMPreference::modeKey, toString(LLMPreferenceMode::ollama));
    settings.setValue(LLMPreference::ollamaModelKey, QString());
    settings.setValue(LLMPreference::ollamaBaseURLKey, server.baseUrl());
    settings.sync();
    preference = std::make_unique<LLMPreference>(keychain, LLMPreference::Deployment{});
    front = std::make_unique<LocalLLM>(*preference, std::make_unique<NetworkLLMBackendFactory>());
    front->configure();
    // Detection runs on the server's first model without the settings window.
    ASSERT_TRUE(test::waitUntil([this] { return front->isChosenBackendAvailable(); }));
    // The front uses the first model without storing it as a choice; only the pane does that,
    // further down.
    EXPECT_TRUE(preference->ollamaModel().isEmpty());

    // The pane says so while it asks the server again, and then picks that model as the user's.
    model = std::make_unique<LLMSettingsModel>(*preference, keychain, front.get());
    model->shown();
    // The probe must still be running, as the status and notice below are to come from what the
    // front already knows.
    ASSERT_TRUE(model->probing());
    EXPECT_EQ(model->status(), (Line{u"Reachable"_s, Tone::green}));
    EXPECT_EQ(model->notice(),
              (Line{u"No model is selected, so Velk uses llama3.2:1b, the first model Ollama lists."_s, Tone::secondary}));
    waitForProbe();
    EXPECT_EQ(preference->ollamaModel(), u"llama3.2:1b"_s);
    EXPECT_EQ(model->status(), (Line{u"Reachable"_s, Tone::green}));
    // The notice about a missing choice goes once the probe has stored one.
    EXPECT_EQ(model->notice(), std::nullopt);
}

TEST_F(LLMSettingsModelTest, ThreeQuickAddressEditsLeaveOnlyTheLastResult)
{
    server.setModels({u"qwen2.5:3b"_s});
    // The first address does not answer until the case tells it to, which keeps the first probe
    // open.
    server.route("GET", "/first/api/tags", Reply::stall());
    server.route("GET", "/second/api/tags", Reply::json(200, R"({"models":[{"name":"second:1b"}]})"));
    open(LLMPreferenceMode::automatic, {}, server.baseUrl() + u"/first"_s);
    // The first probe must really be under way, or the edits would leave no late answer to test.
    ASSERT_TRUE(test::waitUntil([&] { return !server.requests("GET", "/first/api/tags").isEmpty(); }));

    // Two changes with no event loop in between: the second address is out of date before its
    // probe can answer.
    preference->setOllamaBaseURL(server.baseUrl() + u"/second"_s);
    preference->setOllamaBaseURL(server.baseUrl());
    waitForProbe();
    EXPECT_TRUE(model->reachable());
    EXPECT_EQ(model->installedModels(), QStringList{u"qwen2.5:3b"_s});

    // The earlier probes' answers arrive late and change nothing.
    const int stalled = server.requests("GET", "/first/api/tags").first().index;
    // A valid answer with a different model, so that taking it by mistake would show in the list.
    server.http().respond(stalled, Reply::json(200, R"({"models":[{"name":"first:1b"}]})"));
    // Waits until the first connection is closed and the second address has been asked; the turn
    // of the event loop after it passes on what is still queued.
    ASSERT_TRUE(test::waitUntil([&] {
        return !server.http().isConnectionOpen(stalled) && !server.requests("GET", "/second/api/tags").isEmpty();
    }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->probing());
    EXPECT_EQ(model->installedModels(), QStringList{u"qwen2.5:3b"_s});
}

TEST_F(LLMSettingsModelTest, TypingAnAddressRebuildsTheBackendOnceTheTypingSettles)
{
    server.setModels({u"qwen2.5:3b"_s});
    // A server of its own, so its request count starts at zero and covers only what the new
    // address causes.
    FakeOllamaServer typed;
    typed.setModels({u"qwen2.5:3b"_s});
    open(LLMPreferenceMode::ollama, u"qwen2.5:3b"_s, {}, true);
    waitForProbe();
    // Connected after open, so the first configuration is not counted.
    QSignalSpy rebuilds(front.get(), &LocalLLM::configured);

    const QString address = typed.baseUrl();
    // Passes the address on as typing would, "h", then "ht", up to the whole. None of these steps
    // may be stored or rebuild the backend.
    for (qsizetype length = 1; length <= address.size(); ++length)
        model->editOllamaBaseURL(address.left(length));
    EXPECT_EQ(preference->ollamaBaseURL(), server.baseUrl());
    EXPECT_EQ(rebuilds.size(), 0);
    // Nothing but time passes here: the whole address is stored once no further edit comes.
    ASSERT_TRUE(test::waitUntil([&] { return preference->ollamaBaseURL() == address; }));
    waitForProbe();
    EXPECT_EQ(rebuilds.size(), 1);
    EXPECT_EQ(model->status(), (Line{u"Reachable"_s, Tone::green}));
    EXPECT_EQ(model->installedModels(), QStringList{u"qwen2.5:3b"_s});
    // The new backend's own check, the pane's probe through it and the model list.
    EXPECT_EQ(typed.requests("GET", "/api/tags").size(), 3);

    // Leaving the field stores what was typed at once; so does Test connection.
    model->editOllamaBaseURL(server.baseUrl());
    // Takes over the waiting text at once, which the next line can check without a wait.
    model->commitAddresses();
    EXPECT_EQ(preference->ollamaBaseURL(), server.baseUrl());
    model->editOllamaBaseURL(address);
    model->testConnection();
    EXPECT_EQ(preference->ollamaBaseURL(), address);
    // One rebuild when the typing settled, one for leaving the field and one for Test connection.
    EXPECT_EQ(rebuilds.size(), 3);

    // The Pemmican address waits for the typing to settle too.
    model->editPemmicanBaseURL(u"https://pemmican.example"_s);
    EXPECT_NE(preference->pemmicanBaseURL(), u"https://pemmican.example"_s);
    ASSERT_TRUE(test::waitUntil([&] { return preference->pemmicanBaseURL() == u"https://pemmican.example"_s; }));
    // The fourth rebuild comes although Ollama is the chosen mode, as a change of the other
    // address configures again as well.
    EXPECT_EQ(rebuilds.size(), 4);
}

TEST_F(LLMSettingsModelTest, ReachableAndTestConnectionAreTheChosenBackendsOwn)
{
    server.setModels({u"qwen2.5:3b"_s});
    open(LLMPreferenceMode::ollama, u"qwen2.5:3b"_s, {}, true);
    waitForProbe();
    EXPECT_EQ(model->status(), (Line{u"Reachable"_s, Tone::green}));

    // A request the server fails takes the chosen backend out of use, and the pane says so.
    server.route("POST", "/api/chat", Reply::json(500, R"({"error":"llama runner process has terminated"})"));
    // The server's error gives no verdict, which is not the same as a verdict of "not waiting".
    EXPECT_EQ(QCoro::waitFor(front->detectAttention(u"Deploy? [y/N]"_s)), std::nullopt);
    EXPECT_FALSE(front->isChosenBackendAvailable());
    // No probe ran in between: the pane takes this from the shared front, not from its own last
    // answer.
    EXPECT_EQ(model->status(), (Line{u"Not reachable"_s, Tone::orange}));

    // Test connection asks through that backend, so detection uses the model again at once.
    server.route("POST", "/api/chat",
                 FakeOllamaServer::chatAnswer(uR"({"reasoning":"r","isWaitingForInput":true,"kind":"yesNo","question":"Deploy?"})"_s));
    // Counted first, because opening the pane has already asked for the list.
    const qsizetype asked = server.requests("GET", "/api/tags").size();
    model->testConnection();
    waitForProbe();
    EXPECT_EQ(server.requests("GET", "/api/tags").size(), asked + 2); // the probe, then the model list
    EXPECT_TRUE(front->isChosenBackendAvailable());
    EXPECT_EQ(model->status(), (Line{u"Reachable"_s, Tone::green}));
    const auto verdict = QCoro::waitFor(front->detectAttention(u"Deploy? [y/N]"_s));
    ASSERT_TRUE(verdict.has_value());
    EXPECT_EQ(verdict->question, u"Deploy?"_s);
}

TEST_F(LLMSettingsModelTest, APullStreamsItsProgressSkipsGarbageAndAdoptsTheModelOnSuccess)
{
    // Two status lines carry sizes and the others do not, and one line is no JSON, so the stream
    // tests which sizes are kept and that a bad line does not end the download.
    server.route("POST", "/api/pull",
                 Reply::json(200, lines({R"({"status":"pulling manifest"})",
                                         R"({"status":"pulling 6a0746a1ec1a","completed":0,"total":2040109465})",
                                         "this is not JSON",
                                         R"({"status":"pulling 6a0746a1ec1a","completed":536870912,"total":2040109465})",
                                         R"({"status":"verifying sha256 digest"})", R"({"status":"success"})"})));
    open(LLMPreferenceMode::automatic);
    waitForProbe();
    ASSERT_TRUE(model->showsDownloadBlock());
    EXPECT_EQ(model->pullButtonTitle(), u"Pull qwen2.5:3b (~1.9 GB)"_s);

    // Collects the texts shown during the download. The signal can come without a new text, so a
    // repeat of the last one is dropped.
    QStringList seen;
    QObject::connect(model.get(), &LLMSettingsModel::changed, model.get(), [&] {
        if (model->pulling() && (seen.isEmpty() || seen.last() != model->pullProgressText()))
            seen.append(model->pullProgressText());
    });
    const auto probesBefore = server.requests("GET", "/api/tags").size();
    // The server lists the model from now on, as after a real download, for the probe that follows
    // the pull to find.
    server.setModels({u"qwen2.5:3b"_s});
    model->startPull(QString::fromLatin1(LLMSettingsModel::recommendedModel));
    EXPECT_TRUE(model->pulling());
    EXPECT_EQ(model->pullButtonTitle(), u"Pulling…"_s);
    // The server has not given a total yet, so there is nothing to draw a bar from.
    EXPECT_FALSE(model->showsProgressBar());
    waitForPullEnd();

    // Lines without sizes keep the last ones, so "success" still reads 512 MB / 1.9 GB. The line
    // that is no JSON leaves no entry.
    EXPECT_EQ(seen, (QStringList{u"starting"_s, u"pulling manifest"_s, u"pulling 6a0746a1ec1a — 0 MB / 1.9 GB"_s,
                                 u"pulling 6a0746a1ec1a — 512 MB / 1.9 GB"_s, u"verifying sha256 digest — 512 MB / 1.9 GB"_s,
                                 u"success — 512 MB / 1.9 GB"_s}));
    EXPECT_EQ(model->pullError(), std::nullopt);
    // Success moves automatic mode to ollama and stores the pulled model as the choice.
    EXPECT_EQ(preference->mode(), LLMPreferenceMode::ollama);
    EXPECT_EQ(preference->ollamaModel(), u"qwen2.5:3b"_s);
    // The finished download probes again, which lists the new model, so the download block goes.
    waitForProbe();
    EXPECT_GT(server.requests("GET", "/api/tags").size(), probesBefore);
    EXPECT_FALSE(model->showsDownloadBlock());
    EXPECT_EQ(model->status(), (Line{u"Reachable"_s, Tone::green}));
}

TEST_F(LLMSettingsModelTest, AFailedPullShowsWhyAndAdoptsNothing)
{
    struct Case {
        const char* name;
        Reply reply;
        QString error;
    };
    // Three ways to fail: an error line inside a 200 answer, an HTTP error, and a stream that
    // stops early. The last has no error of its own, so only the lack of "success" tells.
    const Case cases[] = {
        {"error line", Reply::json(200, lines({R"({"status":"pulling manifest"})", R"({"error":"pull model manifest: file does not exist"})"})),
         u"Pull failed: Ollama error: pull model manifest: file does not exist"_s},
        {"not found", Reply::json(404, R"({"error":"404 page not found"})"), u"Pull failed: Ollama returned HTTP 404"_s},
        {"ends without success", Reply::json(200, lines({R"({"status":"pulling 6a0746a1ec1a","completed":10,"total":20})"})),
         u"Pull failed: Ollama ended the download before reporting success"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("POST", "/api/pull", c.reply);
        open(LLMPreferenceMode::automatic);
        waitForProbe();
        model->startPull(QString::fromLatin1(LLMSettingsModel::recommendedModel));
        waitForPullEnd();
        EXPECT_EQ(model->pullError(), c.error);
        // The progress text goes and the button offers the download again, so the user can retry.
        EXPECT_EQ(model->pullStatus(), std::nullopt);
        EXPECT_EQ(model->pullButtonTitle(), u"Pull qwen2.5:3b (~1.9 GB)"_s);
        // Mode and model are what they were before the attempt.
        EXPECT_EQ(preference->mode(), LLMPreferenceMode::automatic);
        EXPECT_EQ(preference->ollamaModel(), QString());
    }
}

TEST_F(LLMSettingsModelTest, AnAddressChangedDuringAPullDiscardsItsResult)
{
    server.route("POST", "/api/pull", Reply::stall());
    open(LLMPreferenceMode::automatic);
    waitForProbe();
    model->startPull(u"qwen2.5:3b"_s);
    // The download must have reached the server before the address changes, and the index used
    // below is -1 until then.
    ASSERT_TRUE(test::waitUntil([&] { return pullRequestIndex() >= 0; }));

    preference->setOllamaBaseURL(server.baseUrl() + u"/elsewhere"_s);
    // The download itself succeeds. Its result is dropped because the model now sits on a server
    // that the settings no longer point to.
    server.http().respond(pullRequestIndex(), Reply::json(200, lines({R"({"status":"success"})"})));
    waitForPullEnd();
    EXPECT_EQ(model->pullError(), u"Base URL changed during pull — re-probe to refresh."_s);
    EXPECT_EQ(preference->mode(), LLMPreferenceMode::automatic);
    EXPECT_EQ(preference->ollamaModel(), QString());
}

TEST_F(LLMSettingsModelTest, CancelClosesTheConnectionAndShowsNoError)
{
    server.route("POST", "/api/pull", Reply::stall());
    open(LLMPreferenceMode::automatic);
    waitForProbe();
    model->startPull(u"qwen2.5:3b"_s);
    ASSERT_TRUE(test::waitUntil([&] { return pullRequestIndex() >= 0; }));

    model->cancelPull();
    // True at once, with no event loop in between: the pane does not wait for the connection to
    // close.
    EXPECT_FALSE(model->pulling());
    EXPECT_EQ(model->pullButtonTitle(), u"Pull qwen2.5:3b (~1.9 GB)"_s);
    // Seen from the server's side, so the transfer has really stopped and is not just hidden from
    // the user.
    EXPECT_TRUE(test::waitUntil([&] { return !server.http().isConnectionOpen(pullRequestIndex()); }));
    // Gives a late error from the broken connection the chance to arrive; cancelling must not show
    // as a failure.
    QCoreApplication::processEvents();
    EXPECT_EQ(model->pullError(), std::nullopt);
    EXPECT_EQ(preference->ollamaModel(), QString());
}

TEST_F(LLMSettingsModelTest, AFinishedPullLeavesABackendChosenMeanwhileAlone)
{
    server.route("POST", "/api/pull", Reply::stall());
    open(LLMPreferenceMode::automatic);
    waitForProbe();
    model->startPull(u"qwen2.5:3b"_s);
    ASSERT_TRUE(test::waitUntil([&] { return pullRequestIndex() >= 0; }));

    // Changed while the download is open. The address stays the same, so the result still counts,
    // unlike in the case with the changed address.
    preference->setModeSelection(LLMPreferenceMode::pemmican);
    server.http().respond(pullRequestIndex(), Reply::json(200, lines({R"({"status":"success"})"})));
    waitForPullEnd();
    EXPECT_EQ(model->pullError(), std::nullopt);
    // A success turns automatic into ollama, but it must not override a backend picked during the
    // download.
    EXPECT_EQ(preference->mode(), LLMPreferenceMode::pemmican);
    // The model is remembered for when Ollama is chosen again.
    EXPECT_EQ(preference->ollamaModel(), u"qwen2.5:3b"_s);
}

TEST_F(LLMSettingsModelTest, SectionsAndDescriptionFollowTheMode)
{
    struct Case {
        LLMPreferenceMode mode;
        bool pemmican;
        bool ollama;
        bool describes;
    };
    // Automatic shows the Ollama section too, and unset is the one mode without a description.
    for (const Case& c : {Case{LLMPreferenceMode::unset, false, false, false},
                          Case{LLMPreferenceMode::apple, false, false, true},
                          Case{LLMPreferenceMode::automatic, false, true, true},
                          Case{LLMPreferenceMode::ollama, false, true, true},
                          Case{LLMPreferenceMode::pemmican, true, false, true}}) {
        SCOPED_TRACE(toString(c.mode).toStdString());
        open(c.mode);
        // Checked without waiting for the probe, as these depend on the mode alone.
        EXPECT_EQ(model->showsPemmicanSection(), c.pemmican);
        EXPECT_EQ(model->showsOllamaSection(), c.ollama);
        EXPECT_EQ(!model->modeDescription().isEmpty(), c.describes);
    }
    const auto rows = LLMSettingsModel::backendRows();
    // Must hold before the first row is read by index.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].text, u"On-device model (not available on Linux)"_s);
    EXPECT_FALSE(rows[0].enabled);
}

TEST_F(LLMSettingsModelTest, TextsNameTheLinuxFallbackAndAnUnconfiguredHostedRunner)
{
    // Each of these modes can end up without a model here, so its text has to name what detection
    // falls back on.
    for (const LLMPreferenceMode mode : {LLMPreferenceMode::apple, LLMPreferenceMode::automatic, LLMPreferenceMode::ollama}) {
        SCOPED_TRACE(toString(mode).toStdString());
        open(mode);
        EXPECT_TRUE(model->modeDescription().contains(u"prompt heuristic"_s)) << model->modeDescription().toStdString();
        EXPECT_FALSE(model->modeDescription().contains(u"Apple"_s));
        EXPECT_FALSE(model->modeDescription().contains(u"macOS"_s));
    }

    // This installation was given no hosted service: nothing reads "to ;" or "at  → Keys".
    open(LLMPreferenceMode::pemmican);
    EXPECT_FALSE(model->hostedRunnerConfigured());
    EXPECT_TRUE(model->modeDescription().contains(u"not configured"_s)) << model->modeDescription().toStdString();
    EXPECT_TRUE(model->pemmicanFooter().contains(u"VELK_PEMMICAN_BASE_URL"_s)) << model->pemmicanFooter().toStdString();
    EXPECT_FALSE(model->pemmicanFooter().contains(u"Keys"_s));

    // A second preference with a hosted address given by the installation. Its pane has no front
    // and is not shown, since the texts need no probe.
    LLMPreference configured(keychain, LLMPreference::Deployment{u"https://runner.example/api"_s, {}});
    LLMSettingsModel withRunner(configured, keychain);
    EXPECT_TRUE(withRunner.hostedRunnerConfigured());
    EXPECT_TRUE(withRunner.modeDescription().contains(u"Sends each terminal snapshot to runner.example;"_s))
        << withRunner.modeDescription().toStdString();
    EXPECT_TRUE(withRunner.pemmicanFooter().contains(u"runner.example → Keys"_s)) << withRunner.pemmicanFooter().toStdString();
}

TEST(ByteCountTextTest, CountsInBinaryMegabytesAndGigabytes)
{
    // Units are powers of 1024 with at most one decimal, dropped when it is zero: 307200 / 1048576
    // is 0.29, so "0.3 MB", and 2040109465 / 1073741824 is "1.9 GB". From 1024 MB on the unit is
    // GB.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 MB"},
        {300 * 1024, "0.3 MB"},
        {512 * mebibyte, "512 MB"},
        {1024 * mebibyte, "1 GB"},
        {1536 * mebibyte, "1.5 GB"},
        {2040109465, "1.9 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(byteCountText(bytes), QString::fromLatin1(text)) << bytes;
}

} // namespace
} // namespace velk
