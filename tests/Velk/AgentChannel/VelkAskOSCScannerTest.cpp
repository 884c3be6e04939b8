/*
 * Feeds terminal output to a VelkAskOSCScanner and checks which requests reach its onRequest
 * callback. requestJson builds a body and sequence wraps it as an escape sequence, so a test
 * controls the token, the encoding and the terminator separately. The fixture's scanner keeps its
 * parsing state between feed calls, and accepted ids gather in a shared list. A test that reuses
 * the scanner therefore relies on the earlier input having left it idle.
 */
#include <Velk/AgentChannel/VelkAskOSCScanner.h>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

const QByteArray token = "5f3c0e1a9b7d2468ace013579bdf2468ace013579bdf2468ace013579bdf2468";

// Passing nullopt leaves the token key out of the object, while an empty QByteArray still writes
// the key. The token tests need both forms.
QByteArray requestJson(const QString& id, const QString& question, const std::optional<QByteArray>& withToken)
{
    QJsonObject object{{u"v"_s, 1}, {u"id"_s, id}, {u"question"_s, question}};
    if (withToken)
        object.insert(u"token"_s, QString::fromLatin1(*withToken));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The body is the marker followed by base64, ended by BEL unless the caller passes ESC and a
// backslash.
QByteArray sequence(const QByteArray& json, const QByteArray& terminator = "\x07")
{
    QByteArray bytes = "\x1b]7726;Velk;";
    bytes.append(json.toBase64()).append(terminator);
    return bytes;
}

class ScannerTest : public ::testing::Test {
protected:
    ScannerTest()
    {
        // The callback captures the fixture, so ids shows both which requests were accepted and
        // their order.
        scanner.onRequest = [this](const VelkAskRequest& request) { ids.append(request.id); };
    }

    VelkAskOSCScanner scanner{token};
    QStringList ids;
};

TEST_F(ScannerTest, FindsARequestSplitAtEveryOffset)
{
    // Other escape sequences and text around it: a title, colours, a folder report.
    QByteArray stream = "plain text \x1b]0;title\x07\x1b[1;32mgreen\x1b[0m ";
    stream.append(sequence(requestJson(u"r1"_s, u"Proceed?"_s, token)));
    stream.append("\x1b]7;file://host/tmp\x1b\\ after");
    // Splits 0 and stream.size() are included, so one of the two feeds is empty at either end. The
    // same scanner serves all rounds, which is why ids is cleared first and the idle state is
    // checked last.
    for (qsizetype split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE(split);
        ids.clear();
        scanner.feed(QByteArrayView(stream).first(split));
        scanner.feed(QByteArrayView(stream).sliced(split));
        EXPECT_EQ(ids, QStringList{u"r1"_s});
        EXPECT_EQ(scanner.state(), VelkAskOSCScanner::State::idle);
    }
}

TEST_F(ScannerTest, FindsRequestsFedOneByteAtATimeWithEitherTerminator)
{
    QByteArray stream = sequence(requestJson(u"bel"_s, u"A?"_s, token));
    // Two ESC bytes in a row: the second one opens the sequence that follows, which ends at BEL
    // without yielding a request.
    stream.append("noise\x1b\x1b]not a sequence\x07");
    stream.append(sequence(requestJson(u"st"_s, u"B?"_s, token), "\x1b\\"));
    for (const char byte : stream)
        scanner.feed(QByteArrayView(&byte, 1));
    EXPECT_EQ(ids, (QStringList{u"bel"_s, u"st"_s}));
}

TEST_F(ScannerTest, DropsRequestsWithoutTheTerminalsToken)
{
    // The wrong token differs in its first character but keeps the length, and the prefix is the
    // first 32 of 64 characters, so a match has to cover the whole token.
    const std::pair<const char*, std::optional<QByteArray>> cases[] = {
        {"missing", std::nullopt},
        {"wrong", QByteArray(token).replace(0, 1, "0")},
        {"prefix", token.first(32)},
        {"empty", QByteArray()},
    };
    for (const auto& [name, given] : cases) {
        SCOPED_TRACE(name);
        scanner.feed(sequence(requestJson(u"r"_s, u"Q?"_s, given)));
        EXPECT_TRUE(ids.isEmpty());
    }

    // A terminal without a token takes nothing, not even a request with an empty token.
    VelkAskOSCScanner tokenless;
    bool called = false;
    tokenless.onRequest = [&](const VelkAskRequest&) { called = true; };
    tokenless.feed(sequence(requestJson(u"r"_s, u"Q?"_s, QByteArray())));
    EXPECT_FALSE(called);
}

TEST_F(ScannerTest, DropsMalformedBodiesSilently)
{
    const QByteArray valid = requestJson(u"r"_s, u"Q?"_s, token);
    QByteArray lineBreak = valid.toBase64();
    lineBreak.insert(8, '\n');
    // This JSON is 92 bytes long: 30 groups of three and two bytes over. Its base64 is 123
    // characters without padding, and 123 % 4 is 3. A change of id or token length could make it a
    // multiple of three, which the assertion below would catch.
    QByteArray unpadded = QJsonDocument(QJsonObject{{u"v"_s, 1}, {u"id"_s, u"rr"_s}, {u"token"_s, QString::fromLatin1(token)}})
                              .toJson(QJsonDocument::Compact)
                              .toBase64(QByteArray::OmitTrailingEquals);
    ASSERT_NE(unpadded.size() % 4, 0);
    const QByteArray bodies[] = {
        "7726;velk;" + valid.toBase64(),                     // prefix differs in letter case
        "7726;Velk;" + lineBreak,                            // not one base64 run
        "7726;Velk;" + unpadded,                             // padding missing
        "7726;Velk;" + QByteArray("not json").toBase64(),   // not JSON
        "7726;Velk;" + QByteArray(R"({"v":1,"question":"no id"})").toBase64(),
        "7726;Velk;",
        "7726;Velk",
    };
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.toStdString());
        scanner.feed(QByteArray("\x1b]" + body + "\x07"));
    }
    EXPECT_TRUE(ids.isEmpty());
    // A good request after the bad ones shows that none of them left the scanner stuck.
    scanner.feed(sequence(valid));
    EXPECT_EQ(ids, QStringList{u"r"_s});
}

TEST_F(ScannerTest, EscapeInsideABodyAbandonsItAndMayStartAnother)
{
    const QByteArray full = sequence(requestJson(u"second"_s, u"Q?"_s, token));
    // ESC then "x": the first sequence is gone and "x" is ordinary output.
    scanner.feed("\x1b]7726;Velk;abc\x1bx");
    EXPECT_EQ(scanner.state(), VelkAskOSCScanner::State::idle);
    // ESC then ESC: the second ESC may begin a new sequence at once.
    scanner.feed("\x1b]7726;Velk;abc\x1b");
    scanner.feed(full);
    EXPECT_EQ(ids, QStringList{u"second"_s});
}

TEST_F(ScannerTest, KeepsBodiesUpToTheLimitAndDropsLongerOnes)
{
    // The longest valid base64 that fits: the body is 10 + 16372 = 16382 bytes.
    const auto withBodyLength = [](qsizetype bodyLength) {
        // The question starts empty, so json.size() is the fixed cost of the object, and each
        // added x costs one byte. For 16382 the base64 part is 16372 characters, or 4093 groups,
        // which gives 12279 bytes of JSON and no padding.
        QByteArray json = requestJson(u"big"_s, QString(), token);
        const qsizetype base64Length = bodyLength - 10;
        const qsizetype jsonLength = base64Length / 4 * 3;
        QJsonObject object = QJsonDocument::fromJson(json).object();
        object.insert(u"question"_s, QString(jsonLength - json.size(), u'x'));
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    };
    const QByteArray largest = withBodyLength(16382);
    ASSERT_EQ(sequence(largest).size(), 2 + 16382 + 1);
    scanner.feed(sequence(largest));
    EXPECT_EQ(ids, QStringList{u"big"_s});

    // 16,384 body bytes are still collected; the 16,385th ends the sequence, and the rest of it,
    // its terminator included, is ordinary output.
    ids.clear();
    // The ten characters of "7726;Velk;" count towards the limit, but the opening ESC and bracket
    // do not.
    QByteArray tooLong = "\x1b]7726;Velk;" + QByteArray(16384 - 10, 'A');
    scanner.feed(tooLong);
    EXPECT_EQ(scanner.state(), VelkAskOSCScanner::State::inOsc);
    scanner.feed("A");
    EXPECT_EQ(scanner.state(), VelkAskOSCScanner::State::idle);
    scanner.feed("AAAA\x07");
    scanner.feed(sequence(requestJson(u"after"_s, u"Q?"_s, token)));
    EXPECT_EQ(ids, QStringList{u"after"_s});
}

} // namespace
} // namespace velk
