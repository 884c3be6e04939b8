/*
 * Feeds escape sequences to the scanner as terminal output would arrive and checks what the router
 * does with the decoded requests. Effects on the terminal are read from the fake session, refusals
 * from the error files in the run folder. Policies are set in the store's memory alone; no mode
 * file has to be written for the router to see them.
 */
#include "AgentTestHome.h"
#include "FakeAgentSession.h"

#include <Velk/AgentChannel/AgentRequestRouter.h>
#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/VelkAskOSCScanner.h>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using sync::MonitoringMode;
using sync::MonitoringPolicy;

// The in-band path as the terminal session wires it: its scanner's requests go to the router.
class InBandTest : public ::testing::Test {
protected:
    InBandTest()
    {
        // Set in the constructor body, when the router and session the lambda uses already exist.
        scanner.onRequest = [this](const VelkAskRequest& request) { router.handleInBandRequest(session, request); };
    }

    // Wraps the fields as one OSC 7726 sequence ended by BEL. The JSON travels as Base64, whose
    // alphabet has neither BEL nor semicolon, so no field value can end the sequence early. The
    // version and token are overwritten on every call.
    void print(QJsonObject fields)
    {
        fields.insert(u"v"_s, 1);
        fields.insert(u"token"_s, QString::fromLatin1(token));
        QByteArray bytes = "\x1b]7726;Velk;";
        bytes.append(QJsonDocument(fields).toJson(QJsonDocument::Compact).toBase64()).append('\x07');
        scanner.feed(bytes);
    }
    QByteArray errorOf(const QString& id) const
    {
        return test::AgentTestHome::read(router.runFolder().filePath(id, u".error"));
    }

    // Members are built in this order: the home must come before the store and router, which take
    // its run folder, and the token before the scanner that is given it.
    test::AgentTestHome home;
    MonitoringPolicyStore store{home.runDir()};
    test::FakeAgentSession session;
    AgentRequestRouter router{RunFolder(home.runDir()), &store};
    QByteArray token = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    VelkAskOSCScanner scanner{token};
};

TEST_F(InBandTest, KnowsQuestionsLinksAndPaneRequestsOnly)
{
    print({{u"id"_s, u"q"_s}, {u"question"_s, u"Deploy?"_s}});
    // With notify or setpin as the operation, the in-band path falls back to a question, so q, n
    // and s make three questions and n has index 1.
    print({{u"id"_s, u"n"_s}, {u"op"_s, u"notify"_s}, {u"question"_s, u"Treated as a question"_s}});
    print({{u"id"_s, u"s"_s}, {u"op"_s, u"setpin"_s}, {u"pin"_s, u"idle"_s}, {u"question"_s, u"Also a question"_s}});
    // Operation names match in any letter case; this one gives the true in agentManagedCalls and
    // the unlink after it the false.
    print({{u"id"_s, u"l"_s}, {u"op"_s, u"LINK"_s}});
    print({{u"id"_s, u"u"_s}, {u"op"_s, u"unlink"_s}});
    print({{u"id"_s, u"b"_s}, {u"op"_s, u"browse.open"_s}, {u"url"_s, u"http://127.0.0.1:8000/"_s}});

    ASSERT_EQ(session.explicitRequests.size(), 3u);
    EXPECT_EQ(session.explicitRequests[1].question, u"Treated as a question"_s);
    EXPECT_EQ(session.pin, SessionPin::auto_);
    EXPECT_EQ(session.agentManagedCalls, (std::vector<bool>{true, false}));
    ASSERT_EQ(session.paneRequests.size(), 1u);
    // Unlike a file request, an in-band question does not raise the window.
    EXPECT_EQ(session.broughtToFront, 0);
}

TEST_F(InBandTest, AppliesThePolicyAndRepliesWhenItRefuses)
{
    store.setOverride(session.id(), {MonitoringMode::notifyOnly, true, true});
    print({{u"id"_s, u"q1"_s}, {u"question"_s, u"Which branch?"_s}});
    // The in-band ping carries the agent's own text.
    EXPECT_EQ(session.pings, QStringList{u"Which branch?"_s});
    EXPECT_TRUE(errorOf(u"q1"_s).startsWith("velk: user notified"));

    // The last switch is the question channel. With it off, a question and an operation are
    // refused with different texts, and nothing reaches the session.
    store.setOverride(session.id(), {MonitoringMode::handleQuestions, true, false});
    print({{u"id"_s, u"q2"_s}, {u"question"_s, u"Q?"_s}});
    print({{u"id"_s, u"l2"_s}, {u"op"_s, u"link"_s}});
    print({{u"id"_s, u"b2"_s}, {u"op"_s, u"browse.eval"_s}, {u"js"_s, u"1"_s}});
    EXPECT_EQ(errorOf(u"q2"_s), "velk: agent CLI ask is disabled on this terminal\n");
    EXPECT_EQ(errorOf(u"l2"_s), "velk: agent CLI signals are disabled on this terminal\n");
    EXPECT_EQ(errorOf(u"b2"_s), "velk: agent CLI signals are disabled on this terminal\n");
    EXPECT_TRUE(session.agentManagedCalls.empty());
    EXPECT_TRUE(session.paneRequests.empty());
    EXPECT_TRUE(session.explicitRequests.empty());

    store.setOverride(session.id(), {MonitoringMode::handleQuestions, true, true});
    // The policy now lets the request in, so the refusal comes from the absent question itself.
    print({{u"id"_s, u"q3"_s}});
    EXPECT_EQ(errorOf(u"q3"_s), "velk: missing question\n");
}

} // namespace
} // namespace velk
