/*
 * Checks how JSON text becomes a VelkAskRequest and how the decoded strings are then read as
 * kinds, operations, pins and agents. A table run by one parameterized test settles what decodes
 * at all. The later tests use decoded requests to check field values and the accessors that
 * interpret them. Decoding is strict about types and ids, whereas an unknown kind or pin word
 * still decodes and falls back to a default when it is read. The last two tests cover the pin
 * names and the process id held in a request id.
 */
#include <Velk/AgentChannel/VelkAskRequest.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The text is measured up to its first NUL byte, so a NUL inside a value has to be written as a
// JSON escape.
Expected<VelkAskRequest, sync::DecodeError> decode(const char* json)
{
    return velkAskRequestFromJson(QByteArray(json));
}

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters and digits. The json text is printed when a case fails.
struct DecodeCase {
    const char* name;
    const char* json;
    bool decodes;
};

class VelkAskRequestDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(VelkAskRequestDecoding, AcceptsOnlyWellTypedRequests)
{
    // Just success or failure is compared here; the decoded values are checked in the tests
    // further down.
    const DecodeCase& c = GetParam();
    EXPECT_EQ(decode(c.json).has_value(), c.decodes) << c.json;
}

INSTANTIATE_TEST_SUITE_P(
    Table, VelkAskRequestDecoding,
    ::testing::Values(
        DecodeCase{"Minimal", R"({"v":1,"id":"req-1"})", true},
        DecodeCase{"AnyVersion", R"({"v":7,"id":"req-1"})", true},
        DecodeCase{"NoVersion", R"({"id":"req-1"})", false},
        DecodeCase{"NoId", R"({"v":1})", false},
        DecodeCase{"NullId", R"({"v":1,"id":null})", false},
        DecodeCase{"FractionalVersion", R"({"v":1.5,"id":"a"})", false},
        DecodeCase{"VersionAsString", R"({"v":"1","id":"a"})", false},
        DecodeCase{"NullsMeanAbsent", R"({"v":1,"id":"a","question":null,"options":null,"fresh":null})", true},
        DecodeCase{"UnknownKeysIgnored", R"({"v":1,"id":"a","whatever":[1,2,{}]})", true},
        DecodeCase{"OptionsAsString", R"({"v":1,"id":"a","options":"Yes"})", false},
        DecodeCase{"OptionsWithNumber", R"({"v":1,"id":"a","options":["Yes",2]})", false},
        DecodeCase{"EmptyOptions", R"({"v":1,"id":"a","options":[]})", true},
        DecodeCase{"FreshAsString", R"({"v":1,"id":"a","fresh":"true"})", false},
        DecodeCase{"ResetAsNumber", R"({"v":1,"id":"a","reset":1})", false},
        DecodeCase{"ExpiresFractional", R"({"v":1,"id":"a","expires_s":2.5})", false},
        DecodeCase{"ExpiresInteger", R"({"v":1,"id":"a","expires_s":30})", true},
        DecodeCase{"QuestionAsNumber", R"({"v":1,"id":"a","question":3})", false},
        DecodeCase{"TokenAsNumber", R"({"v":1,"id":"a","token":3})", false},
        DecodeCase{"TopLevelArray", R"([{"v":1,"id":"a"}])", false},
        DecodeCase{"NotJson", "{\"v\":1,\"id\":\"a\"", false},
        DecodeCase{"Empty", "", false},
        // Ids name files in the run folder.
        DecodeCase{"IdEmpty", R"({"v":1,"id":""})", false},
        DecodeCase{"IdDot", R"({"v":1,"id":"."})", false},
        DecodeCase{"IdDotDot", R"({"v":1,"id":".."})", false},
        DecodeCase{"IdLeadingDot", R"({"v":1,"id":".hidden"})", false},
        DecodeCase{"IdSlash", R"({"v":1,"id":"a/b"})", false},
        DecodeCase{"IdBackslash", R"({"v":1,"id":"a\\b"})", false},
        DecodeCase{"IdNul", R"({"v":1,"id":"ABC.mode\u0000x"})", false},
        DecodeCase{"IdNewline", R"({"v":1,"id":"a\nb"})", false},
        DecodeCase{"IdSpace", R"({"v":1,"id":"a b"})", false},
        DecodeCase{"IdNonAscii", R"({"v":1,"id":"r\u00e9q"})", false},
        DecodeCase{"IdOf128", R"({"v":1,"id":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})", true},
        DecodeCase{"IdOf129", R"({"v":1,"id":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})", false},
        DecodeCase{"IdOfTheTool", R"({"v":1,"id":"req-4242-17-32767-1700000000"})", true},
        DecodeCase{"IdWithDotsInside", R"({"v":1,"id":"a..b_c-D.9"})", true}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(VelkAskRequest, DecodesEveryField)
{
    // The line breaks inside the raw string fall between members, where JSON allows white space.
    const auto request = decode(R"({"v":1,"id":"r1","kind":"yesno","program":"claude","question":"Go?",
        "options":["Yes","No"],"urgency":"high","expires_s":60,"session":"S","op":"ask","url":"u","field":"f",
        "js":"j","selector":"s","fresh":true,"path":"/p","dsl":"d","mode":"off","llm":"on","cli":"off",
        "pin":"idle","agent":"codex","title":"t","icon":"i","color":"mint","reset":false,"token":"tok"})");
    // The checks below dereference the result, so the test has to stop here if decoding failed.
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->question, u"Go?"_s);
    EXPECT_EQ(request->options, (QStringList{u"Yes"_s, u"No"_s}));
    EXPECT_EQ(request->expiresS, 60);
    EXPECT_EQ(request->fresh, true);
    EXPECT_EQ(request->reset, false);
    EXPECT_EQ(request->dsl, u"d"_s);
    EXPECT_EQ(request->token, u"tok"_s);
    EXPECT_EQ(request->color, u"mint"_s);
}

TEST(VelkAskRequest, MapsKindsIgnoringCase)
{
    // Several spellings share one kind: "YES_NO" and "yn" both give yesNo, and "select" and
    // "InteractiveMenu" both give interactiveMenu. An unknown word such as "password" gives the
    // same generalInput as a missing kind, so a new kind word needs its own mapping to have an
    // effect.
    const std::pair<const char*, AttentionKind> cases[] = {
        {R"({"v":1,"id":"a","kind":"YES_NO"})", AttentionKind::yesNo},
        {R"({"v":1,"id":"a","kind":"yn"})", AttentionKind::yesNo},
        {R"({"v":1,"id":"a","kind":"Confirm"})", AttentionKind::confirmation},
        {R"({"v":1,"id":"a","kind":"select"})", AttentionKind::interactiveMenu},
        {R"({"v":1,"id":"a","kind":"InteractiveMenu"})", AttentionKind::interactiveMenu},
        {R"({"v":1,"id":"a","kind":"error"})", AttentionKind::processError},
        {R"({"v":1,"id":"a","kind":"password"})", AttentionKind::generalInput},
        {R"({"v":1,"id":"a"})", AttentionKind::generalInput},
    };
    for (const auto& [json, kind] : cases) {
        SCOPED_TRACE(json);
        // The result is used without a check, so an entry added to the table has to be a request
        // that decodes.
        EXPECT_EQ(decode(json)->attentionKind(), kind);
    }
}

TEST(VelkAskRequest, ReadsOperationPinAndAgentWithTheirOwnCaseRules)
{
    // A missing op means "ask", and a given one is lowered, so "SETMODE" reads as "setmode". Pane
    // requests are recognised with the dot after the pane's name, which is why "browser" is not
    // taken for a browse operation.
    EXPECT_EQ(decode(R"({"v":1,"id":"a"})")->operation(), u"ask"_s);
    EXPECT_EQ(decode(R"({"v":1,"id":"a","op":"SETMODE"})")->operation(), u"setmode"_s);
    EXPECT_TRUE(decode(R"({"v":1,"id":"a","op":"Browse.Open"})")->isPaneRequest());
    EXPECT_TRUE(decode(R"({"v":1,"id":"a","op":"diagram.read"})")->isPaneRequest());
    EXPECT_FALSE(decode(R"({"v":1,"id":"a","op":"browser"})")->isPaneRequest());

    // Pin words are matched with their case: "Foreground" is not recognised and gives auto_, just
    // as a missing pin does.
    EXPECT_EQ(decode(R"({"v":1,"id":"a","pin":"foreground"})")->requestedPin(), SessionPin::foreground);
    EXPECT_EQ(decode(R"({"v":1,"id":"a","pin":"Foreground"})")->requestedPin(), SessionPin::auto_);
    EXPECT_EQ(decode(R"({"v":1,"id":"a"})")->requestedPin(), SessionPin::auto_);

    // Agent names ignore case. An unknown one gives nullopt instead of a default agent.
    EXPECT_EQ(decode(R"({"v":1,"id":"a","agent":"Claude"})")->agentKind(), detect::AgentKind::claudeCode);
    EXPECT_EQ(decode(R"({"v":1,"id":"a","agent":"CURSOR-AGENT"})")->agentKind(), detect::AgentKind::cursor);
    EXPECT_EQ(decode(R"({"v":1,"id":"a","agent":"aider"})")->agentKind(), std::nullopt);
}

TEST(SessionPin, RoundTripsRawValues)
{
    // Looping over allSessionPins means that a pin added to that list has to convert in both
    // directions.
    for (SessionPin pin : allSessionPins)
        EXPECT_EQ(sessionPinFromString(toString(pin)), pin);
    EXPECT_EQ(toString(SessionPin::auto_), u"auto"_s);
    // "active" is the word typed on the command line; the tool writes it into the request as
    // "foreground", so it is not a raw value here.
    EXPECT_EQ(sessionPinFromString(u"active"), std::nullopt);
}

TEST(VelkAskRequest, TheToolsRequestIdsNameTheAskingProcess)
{
    // The process id is the number between "req-" at the very start and the next dash. It has to
    // be positive and fit in a qint32, so 2147483647 is read and 2147483648 gives nullopt.
    // "req-42" fails because no dash follows the number, and "req--42-1" because a sign is not
    // accepted.
    const std::pair<const char16_t*, std::optional<qint32>> cases[] = {
        {u"req-4242-17-9-1765700000", 4242},
        {u"req-1-x", 1},
        {u"req-2147483647-1", 2147483647},
        {u"req-2147483648-1", std::nullopt},
        {u"req-0-1", std::nullopt},
        {u"req-42", std::nullopt},
        {u"req--42-1", std::nullopt},
        {u"q1", std::nullopt},
        {u"xreq-42-1", std::nullopt},
    };
    for (const auto& [id, pid] : cases)
        EXPECT_EQ(askerPid(QStringView(id)), pid) << QString::fromUtf16(id).toStdString();
}

} // namespace
} // namespace velk
