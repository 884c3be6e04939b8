/*
 * Turns the text predicates of a tree-sitter query into tests grouped by pattern index, then
 * evaluates them for each match. The constructor copies the strings it needs and does not keep the
 * query pointer. Matches passed in later must come from that same query, because pattern indexes
 * and capture ids have meaning only within it.
 */
#include "CapturePredicates.h"

namespace velk::documents {
namespace {

using namespace Qt::StringLiterals;

QString stringValue(const TSQuery* query, uint32_t id)
{
    uint32_t length = 0;
    const char* text = ts_query_string_value_for_id(query, id, &length);
    return QString::fromUtf8(text, length);
}

} // namespace

CapturePredicates::CapturePredicates(const TSQuery* query)
{
    const uint32_t patterns = ts_query_pattern_count(query);
    m_testsByPattern.resize(patterns);
    for (uint32_t pattern = 0; pattern < patterns; ++pattern) {
        uint32_t stepCount = 0;
        const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(query, pattern, &stepCount);
        uint32_t first = 0;
        // The steps of all the pattern's predicates lie in one flat array, each predicate closed
        // by a Done step. With Done at 3 and 7, the first predicate spans steps 0 to 2 and the
        // second 4 to 6, so count is 3 both times.
        for (uint32_t i = 0; i < stepCount; ++i) {
            if (steps[i].type != TSQueryPredicateStepTypeDone)
                continue;
            // One predicate: its name, then its arguments, up to the sentinel.
            const uint32_t count = i - first;
            const TSQueryPredicateStep* step = steps + first;
            // Must move on before any of the continues below, or a skipped predicate would run
            // into the next one.
            first = i + 1;
            if (count != 3 || step[0].type != TSQueryPredicateStepTypeString
                || step[1].type != TSQueryPredicateStepTypeCapture)
                continue;
            const QString name = stringValue(query, step[0].value_id);
            Test test;
            test.negated = name.startsWith(u"not-"_s);
            test.captureId = step[1].value_id;
            // Dropping the four characters of "not-" turns "not-eq?" into "eq?", so both forms
            // share the branches below.
            const QString operation = test.negated ? name.mid(4) : name;
            if (operation == u"eq?"_s) {
                if (step[2].type == TSQueryPredicateStepTypeCapture)
                    test.otherCaptureId = step[2].value_id;
                else
                    test.literal = stringValue(query, step[2].value_id);
            } else if (operation == u"match?"_s && step[2].type == TSQueryPredicateStepTypeString) {
                test.pattern = QRegularExpression(stringValue(query, step[2].value_id));
            } else {
                continue;
            }
            m_testsByPattern[pattern].append(std::move(test));
        }
    }
}

bool CapturePredicates::accepts(const TSQueryMatch& match, QStringView code) const
{
    // A pattern index beyond the table has no tests, so the match is accepted.
    if (match.pattern_index >= m_testsByPattern.size())
        return true;
    for (const Test& test : m_testsByPattern[match.pattern_index]) {
        if (!holds(test, match, code))
            return false;
    }
    return true;
}

QStringView CapturePredicates::captureText(const TSQueryMatch& match, uint32_t captureId, QStringView code)
{
    for (uint16_t i = 0; i < match.capture_count; ++i) {
        if (match.captures[i].index != captureId)
            continue;
        // Tree-sitter counts bytes, and UTF-16 code units take two each: bytes 6 to 14 become
        // units 3 to 7.
        const qsizetype start = ts_node_start_byte(match.captures[i].node) / 2;
        const qsizetype end = ts_node_end_byte(match.captures[i].node) / 2;
        // Guards sliced, which requires a range inside the text, in case the node's offsets do not
        // fit code.
        if (start > end || end > code.size())
            return {};
        return code.sliced(start, end - start);
    }
    // A capture absent from the match yields empty text, which the test then compares like any
    // other.
    return {};
}

bool CapturePredicates::holds(const Test& test, const TSQueryMatch& match, QStringView code)
{
    const QStringView text = captureText(match, test.captureId, code);
    bool result = false;
    if (test.pattern)
        result = test.pattern->match(text).hasMatch();
    else if (test.otherCaptureId)
        result = text == captureText(match, *test.otherCaptureId, code);
    else
        result = text == test.literal;
    // Inequality of two bools flips the result for the not- forms and leaves it unchanged
    // otherwise.
    return result != test.negated;
}

} // namespace velk::documents
