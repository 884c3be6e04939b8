/*
 * Feeds byte streams to ControlParser and checks which ControlHandler calls come back, and in what
 * order. parse() sends a list of chunks through one parser into a Recorder, which writes each call
 * as text, so that a whole case is one vector comparison. The streams in the table run twice, as
 * given and one byte at a time, so the state the parser carries from one feed to the next is
 * tested as well. A second test covers strings at and beyond the length cap.
 */
#include <VelkTerm/ControlParser.h>

#include <QList>
#include <QString>

#include <string>
#include <vector>

#include <gtest/gtest.h>

using velk::term::ControlHandler;
using velk::term::OscTerminator;
using velk::term::ControlParams;
using velk::term::ControlParser;

namespace {

using Events = std::vector<std::string>;

// Writes what the parser found as one line of text each, so a whole stream's events compare at once.
class Recorder : public ControlHandler {
public:
    Events events;

    void printAscii(const char* text, qsizetype length) override { appendText(std::string(text, static_cast<size_t>(length))); }
    void print(char32_t c) override { appendText(QString::fromUcs4(&c, 1).toStdString()); }
    // The code is written in hex without padding, so a carriage return shows as "exec d".
    void execute(char32_t c) override { events.push_back("exec " + QByteArray::number(static_cast<uint>(c), 16).toStdString()); }
    void escapeDispatch(char intermediate, char final) override
    {
        std::string text = "esc ";
        if (intermediate)
            text += intermediate;
        events.push_back(text + final);
    }
    void csiDispatch(const ControlParams& params, char marker, char intermediate, char final) override
    {
        std::string text = "csi ";
        if (marker)
            text += marker;
        // An omitted parameter writes nothing but keeps its separator, which tells it from an
        // explicit 0: ESC [ ; 5 H has an omitted first parameter and gives "csi ;5H".
        for (int i = 0; i < params.count; ++i) {
            if (i > 0)
                text += params.isSub(i) ? ':' : ';';
            if (params.raw(i) != ControlParams::omitted)
                text += std::to_string(params.raw(i));
        }
        if (intermediate)
            text += intermediate;
        events.push_back(text + final);
    }
    void oscDispatch(QByteArrayView data, OscTerminator terminator) override
    {
        // Long strings are cut to 40 bytes with their full size after them, which keeps a failure
        // message readable.
        std::string text = "osc " + data.first(std::min<qsizetype>(data.size(), 40)).toByteArray().toStdString();
        if (data.size() > 40)
            text += "..." + std::to_string(data.size());
        if (terminator == OscTerminator::stringTerminator)
            text += " (ST)";
        events.push_back(text);
    }

    // Text following text joins the last event, so the parser may hand out a run in several calls.
    // Any other event ends the run, which keeps the order of text and controls visible.
    void appendText(const std::string& text)
    {
        if (!events.empty() && events.back().starts_with("text "))
            events.back() += text;
        else
            events.push_back("text " + text);
    }
};

Events parse(const QList<QByteArray>& chunks)
{
    Recorder recorder;
    ControlParser parser(recorder);
    for (const QByteArray& chunk : chunks)
        parser.feed(chunk);
    return recorder.events;
}

} // namespace

TEST(ControlParser, FindsTheSequencesInAStream)
{
    struct Case {
        const char* name;
        QList<QByteArray> chunks;
        Events events;
    };
    // A literal is broken after a hex escape when a hex digit follows: "\x1b7" would be read as a
    // single escape. An ESC ends an OSC at once and is reported as ST, so the backslash of a real
    // ST then arrives as its own "esc \" event. In the capped case, 100 semicolons separate 101
    // omitted parameters; maxCount of them are kept, which leaves maxCount - 1 separators.
    const Case cases[] = {
        {"text and C0", {"ab\r\ncd\x07"}, {"text ab", "exec d", "exec a", "text cd", "exec 7"}},
        {"csi with omitted and private parameters", {"\x1b[;5H\x1b[?1049h\x1b[>c"}, {"csi ;5H", "csi ?1049h", "csi >c"}},
        {"colon sub-parameters", {"\x1b[38:2::1:2:3m"}, {"csi 38:2::1:2:3m"}},
        {"intermediate", {"\x1b[2 q\x1b[!p"}, {"csi 2 q", "csi !p"}},
        {"C0 inside a sequence acts at once", {"\x1b[1\n2A"}, {"exec a", "csi 12A"}},
        {"cancel drops a sequence", {"\x1b[12\x18x"}, {"text x"}},
        {"escapes", {"\x1b" "7\x1b(0\x1b#8"}, {"esc 7", "esc (0", "esc #8"}},
        {"huge number is capped", {"\x1b[99999999999999999999C"}, {"csi 65535C"}},
        {"parameters past the cap are dropped",
         {QByteArray("\x1b[") + QByteArray(100, ';') + "m"},
         {"csi " + std::string(ControlParams::maxCount - 1, ';') + "m"}},
        {"osc ended by BEL and by ST", {"\x1b]0;a\x07\x1b]2;b\x1b\\"}, {"osc 0;a", "osc 2;b (ST)", "esc \\"}},
        {"osc cut short by another escape", {"\x1b]0;ti\x1b[2Jx"}, {"osc 0;ti (ST)", "csi 2J", "text x"}},
        {"osc split across reads", {"\x1b]7;file:", "//h/p", "\x07"}, {"osc 7;file://h/p"}},
        {"apc, pm, sos and dcs are dropped", {"a\x1b_hidden\x1b\\b\x1b^pm\x1b\\c\x1bPq#0\x1b\\d\x1bXs\x07t\x1b\\e"},
         {"text a", "esc \\", "text b", "esc \\", "text c", "esc \\", "text d", "esc \\", "text e"}},
        // Only 7-bit forms of C1 controls act; U+0090 would start a string that swallows the rest.
        {"C1 in UTF-8 form", {"a\xc2\x85" "b\xc2\x9b" "5A\xc2\x90" "c\xc2\x9c\xc2\x9d" "0;t\x07"},
         {"text ab5Ac0;t", "exec 7"}},
        {"C1 in 8-bit form is not UTF-8", {"a\x9b" "5A"}, {"text a\uFFFD5A"}},
        {"UTF-8 split across reads", {"\xe4", "\xb8", "\xad!"}, {"text \u4e2d!"}},
        {"UTF-8 split across reads after a rejected sequence", {"a\xed\xa0 caf\xc3", "\xa9!"},
         {"text a\uFFFD\uFFFD caf\u00e9!"}},
        {"a two-byte character split after a rejected four-byte one", {"\xf4\x90\xc3", "\xa9"},
         {"text \uFFFD\uFFFD\u00e9"}},
        {"invalid UTF-8 becomes U+FFFD", {"a\xff" "b\xe4\xb8" "c\xc0\xaf" "d\xed\xa0\x80"},
         {"text a\uFFFDb\uFFFDc\uFFFD\uFFFDd\uFFFD\uFFFD\uFFFD"}},
        {"two- and three-byte characters between sequences", {"\xc3\xa9\x1b[1m\xe2\x86\x92\r"},
         {"text \u00e9", "csi 1m", "text \u2192", "exec d"}},
        {"a private marker after parameters voids the sequence", {"\x1b[1?hx\x1b[?25l"}, {"text x", "csi ?25l"}},
        {"a cut sequence before ESC", {"\xe4\xb8\x1b[m"}, {"text \uFFFD", "csi m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.chunks), c.events);
        // Byte by byte gives the same events, text aside (it may come in smaller runs).
        QList<QByteArray> bytes;
        for (const QByteArray& chunk : c.chunks) {
            for (char byte : chunk)
                bytes.append(QByteArray(1, byte));
        }
        Recorder joined;
        // Fed byte by byte, "ab" may come as two text events. They are joined again here, and
        // substr(5) drops the "text " prefix so that it isn't repeated inside the run.
        for (const std::string& event : parse(bytes)) {
            if (event.starts_with("text "))
                joined.appendText(event.substr(5));
            else
                joined.events.push_back(event);
        }
        EXPECT_EQ(joined.events, c.events);
    }
}

TEST(ControlParser, LongStringsStayBounded)
{
    const QByteArray body(ControlParser::maxOscLength + 10, 'x');
    // Past the cap the whole string is dropped, and what follows is parsed as usual.
    EXPECT_EQ(parse({"\x1b]2;", body, "\x07ok"}), Events{"text ok"});
    // Together with the "2;" sent before it, this makes exactly maxOscLength bytes, which must
    // still give an event.
    const QByteArray fits(ControlParser::maxOscLength - 2, 'y');
    EXPECT_EQ(parse({"\x1b]2;", fits, "\x07"}).size(), 1);
    // A device control string of any length is consumed without being kept.
    EXPECT_EQ(parse({"\x1bP", QByteArray(8 * 1024 * 1024, 'z'), "\x1b\\k"}), (Events{"esc \\", "text k"}));
}
