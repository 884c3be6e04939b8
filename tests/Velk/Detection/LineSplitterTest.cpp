/*
 * Feeds byte streams to LineSplitter in pieces of many sizes and checks the lines that come out.
 * Bytes go in with append, complete lines are drawn with takeLine until it gives nullopt, and
 * takeRest gives the unfinished tail when the stream is over.
 */
#include <Velk/Detection/LineSplitter.h>

#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace velk {
namespace {

// The cuts are ascending offsets at which a piece ends, and the stream's size is added as the last
// one. "ab\nc" cut at 1 goes in as "a" and "b\nc".
QList<QByteArray> splitInPieces(const QByteArray& stream, const QList<qsizetype>& cuts, qsizetype maxLine = 1024)
{
    LineSplitter splitter(maxLine);
    QList<QByteArray> lines;
    qsizetype from = 0;
    QList<qsizetype> ends = cuts;
    ends.append(stream.size());
    for (const qsizetype end : ends) {
        EXPECT_TRUE(splitter.append(QByteArrayView(stream).sliced(from, end - from)));
        from = end;
        while (auto line = splitter.takeLine())
            lines.append(*line);
    }
    if (auto rest = splitter.takeRest())
        lines.append(*rest);
    return lines;
}

TEST(LineSplitter, GivesTheSameLinesWhateverThePieces)
{
    const QByteArray stream = "{\"a\":1}\n\n{\"b\":\"x y\"}\r\n{\"c\":[1,2,3]}\n{\"last\":true}";
    // Only the line feed ends a line: the carriage return stays and the empty line is kept.
    const QList<QByteArray> expected{"{\"a\":1}", "", "{\"b\":\"x y\"}\r", "{\"c\":[1,2,3]}", "{\"last\":true}"};

    EXPECT_EQ(splitInPieces(stream, {}), expected);
    QList<qsizetype> everyByte;
    for (qsizetype i = 1; i < stream.size(); ++i)
        everyByte.append(i);
    EXPECT_EQ(splitInPieces(stream, everyByte), expected);

    // The fixed seed repeats the same cuts in each run, so a failing round can be reproduced.
    QRandomGenerator random(7);
    for (int round = 0; round < 50; ++round) {
        QList<qsizetype> cuts;
        for (qsizetype at = random.bounded(1, 6); at < stream.size(); at += random.bounded(1, 9))
            cuts.append(at);
        SCOPED_TRACE(round);
        EXPECT_EQ(splitInPieces(stream, cuts), expected);
    }
}

TEST(LineSplitter, AStreamEndingInALineFeedLeavesNoRest)
{
    LineSplitter splitter(64);
    splitter.append("one\ntwo\n");
    EXPECT_EQ(splitter.takeLine(), QByteArray("one"));
    EXPECT_EQ(splitter.takeLine(), QByteArray("two"));
    EXPECT_EQ(splitter.takeLine(), std::nullopt);
    EXPECT_EQ(splitter.takeRest(), std::nullopt);
}

TEST(LineSplitter, RefusesALineLongerThanTheLimit)
{
    // An unfinished line that outgrows the limit, piece by piece.
    LineSplitter growing(8);
    EXPECT_TRUE(growing.append("12345"));
    // 5 + 4 = 9 bytes without a line feed exceed the limit of 8.
    EXPECT_FALSE(growing.append("6789"));
    EXPECT_TRUE(growing.overflowed());
    EXPECT_EQ(growing.takeLine(), std::nullopt);
    EXPECT_EQ(growing.takeRest(), std::nullopt);

    // A complete line that arrived in one piece with a short one after it.
    LineSplitter complete(8);
    // This append succeeds although the second line is too long; the overflow shows only when
    // takeLine gets to it, after "ok" was handed out.
    EXPECT_TRUE(complete.append("ok\n123456789\nx"));
    EXPECT_EQ(complete.takeLine(), QByteArray("ok"));
    EXPECT_EQ(complete.takeLine(), std::nullopt);
    EXPECT_TRUE(complete.overflowed());

    // Exactly the limit is fine.
    LineSplitter exact(8);
    // The line feed does not count towards the limit.
    EXPECT_TRUE(exact.append("12345678\n"));
    EXPECT_EQ(exact.takeLine(), QByteArray("12345678"));
}

} // namespace
} // namespace velk
