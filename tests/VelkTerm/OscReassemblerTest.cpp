/*
 * Feeds OscReassembler a stream cut into chunks and checks what comes out after each: an
 * unfinished OSC sequence is held back, while text before it passes at once.
 */
#include <VelkTerm/OscReassembler.h>

#include <gtest/gtest.h>

using velk::term::OscReassembler;

namespace {

QByteArray run(OscReassembler& reassembler, QByteArrayView chunk)
{
    QByteArray out;
    // Appending gives the same result however many pieces the callback gets.
    reassembler.process(chunk, [&](QByteArrayView ready) { out.append(ready); });
    return out;
}

} // namespace

TEST(OscReassembler, HoldsAnUnfinishedOscUntilItsTerminator)
{
    struct Case {
        const char* name;
        QByteArray first;
        QByteArray firstOut;
        QByteArray second;
        QByteArray secondOut;
    };
    const Case cases[] = {
        {"plain text passes", "hello", "hello", " world", " world"},
        {"split after ESC ]", "ab\x1b]", "ab", "7;file:///tmp\x07z", "\x1b]7;file:///tmp\x07z"},
        {"split in the payload", "\x1b]2;ti", "", "tle\x1b\\", "\x1b]2;title\x1b\\"},
        {"split inside ST", "x\x1b]2;t\x1b", "x", "\\y", "\x1b]2;t\x1b\\y"},
        {"lone trailing ESC", "abc\x1b", "abc", "]0;t\x07", "\x1b]0;t\x07"},
        {"terminated OSC passes whole", "\x1b]2;a\x07\x1b]7;b\x07", "\x1b]2;a\x07\x1b]7;b\x07", "", ""},
        {"CAN aborts the string", "\x1b]2;abc\x18", "\x1b]2;abc\x18", "d", "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OscReassembler reassembler;
        EXPECT_EQ(run(reassembler, c.first), c.firstOut);
        // In "split inside ST" the first call gives x and holds the rest up to its ESC; the
        // backslash then completes the terminator and releases the whole sequence.
        EXPECT_EQ(run(reassembler, c.second), c.secondOut);
        EXPECT_EQ(reassembler.heldBytes(), 0);
    }
}

TEST(OscReassembler, LetsAnOverlongTailThrough)
{
    OscReassembler reassembler;
    // Four introducer bytes plus ten over the limit, with no terminator: all must come out.
    const QByteArray huge = QByteArray("\x1b]7;").append(QByteArray(OscReassembler::maxHeldBytes + 10, 'a'));
    EXPECT_EQ(run(reassembler, huge).size(), huge.size());
    EXPECT_EQ(reassembler.heldBytes(), 0);
}
