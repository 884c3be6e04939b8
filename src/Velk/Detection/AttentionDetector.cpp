#include "AttentionDetector.h"

#include "MenuRows.h"

#include <QTextBoundaryFinder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// The detector looks at the bottom of the screen only: a prompt scrolled further up has been
// answered or abandoned.
constexpr qsizetype windowLines = 6;

struct RuleText {
    QString pattern;
    AttentionKind kind;
    QString description;
    std::optional<QString> programContext;
    std::optional<QString> questionOverride;
    QStringList options;
    bool amongOptionsOnly = false;
};

// The patterns are written in ICU syntax. Order matters: on each line the first rule that matches wins.
QList<RuleText> ruleTexts()
{
    using enum AttentionKind;
    const QStringList yesNoOptions{u"Yes"_s, u"No"_s};
    return {
        {u"Are you sure you want to continue connecting"_s, generalInput, u"SSH host key verification"_s,
            u"ssh"_s, u"Continue connecting to unknown host?"_s, {u"yes"_s, u"no"_s}},
        {u"The authenticity of host"_s, generalInput, u"Unknown SSH host"_s, u"ssh"_s, std::nullopt,
            {u"yes"_s, u"no"_s}},
        {uR"(\[y(?:es)?/n(?:o)?\]|\[Y(?:es)?/n(?:o)?\]|\(yes/no\)|\(y/n\))"_s, yesNo, u"Yes/No prompt"_s,
            std::nullopt, std::nullopt, yesNoOptions},
        // Written "[\s]*:?\s*$" at first, which tries every way of sharing a run of blanks between its two
        // blank runs (a long run costs the square of its length). Here the blanks before a colon are taken
        // possessively and only when a colon follows; the lines matched are the same.
        {uR"((?:password|passphrase|PIN|secret)(?:\s*+:)?\s*$)"_s, password, u"Password required"_s, std::nullopt,
            std::nullopt, {}},
        {uR"(Enter (?:your )?(?:password|passphrase))"_s, password, u"Password required"_s, std::nullopt,
            std::nullopt, {}},
        {u"do you want to|would you like to|are you sure|shall i"_s, confirmation, u"Confirmation needed"_s,
            std::nullopt, std::nullopt, {}},
        {uR"(proceed\?|continue\?|ok\?)"_s, confirmation, u"Confirmation needed"_s, std::nullopt, std::nullopt,
            {}},
        // Possessive blank runs: "Allow" or "Deny" can only follow the whole run, so giving blanks back never
        // helps, and a long run of blanks no longer costs the square of its length.
        {uR"(^\s*+\d?\.?\s*+(Allow|Deny)\b)"_s, generalInput, u"Permission requested"_s, u"claude code"_s,
            std::nullopt, {u"Allow"_s, u"Deny"_s}},
        {uR"((?:allow|grant|approve|permit).*(?:access|permission|request))"_s, confirmation,
            u"Permission requested"_s, std::nullopt, std::nullopt, {}},
        {u"Trust this|Do not trust"_s, generalInput, u"Trust prompt"_s, std::nullopt, std::nullopt,
            {u"Trust"_s, u"Don't trust"_s}},
        {uR"(\(Use arrow keys\)|Use ↑↓ to|Use ↑/↓)"_s, interactiveMenu, u"Interactive selection"_s,
            std::nullopt, std::nullopt, {}},
        // Only among its options (below): a lone filled circle is an agent's progress bullet.
        {uR"(^\s*[○●◉◯]\s)"_s, interactiveMenu, u"Interactive selection"_s, std::nullopt, std::nullopt, {}, true},
        {uR"(Ok to proceed\?|Do you want to install)"_s, yesNo, u"Package install confirmation"_s,
            std::nullopt, std::nullopt, yesNoOptions},
        {uR"(\[sudo\]|sudo.*password)"_s, password, u"sudo password required"_s, u"sudo"_s, std::nullopt, {}},
        {uR"([Pp]ress (?:any key|ENTER|Enter|return|RETURN) to)"_s, generalInput, u"Waiting for keypress"_s,
            std::nullopt, u"Press Enter to continue"_s, {}},
    };
}

// PCRE2 is made to read the patterns as ICU does: Unicode classes for \s, \d and \b (ASCII-only
// otherwise), and (*ANY) so that ^, $ and . treat every Unicode line terminator as ICU does
// (CR, LF, CRLF, VT, FF, NEL, U+2028, U+2029) rather than LF alone.
QRegularExpression compileIcuPattern(const QString& pattern)
{
    constexpr auto options = QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption
        | QRegularExpression::UseUnicodePropertiesOption;
    QRegularExpression regex(u"(*ANY)"_s + pattern, options);
    regex.optimize();
    return regex;
}

// Unicode space separators and the tab; line breaks stay.
bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// PCRE2 finds no match at all in text with an unpaired surrogate, where ICU reads the surrogate as
// one more code point. Only such lines are copied, with U+FFFD in its place, which every rule
// treats exactly as ICU treats the lone surrogate.
QString searchableText(const QString& line)
{
    if (QStringView(line).isValidUtf16())
        return line;
    QString text = line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// Compares whole characters: "#" followed by a combining mark is another character than "#".
bool startsWithCharacters(const QString& text, QStringView prefix)
{
    if (!text.startsWith(prefix))
        return false;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(prefix.size());
    return graphemes.isAtBoundary();
}

// The box-drawing block: light, heavy, double and rounded lines and corners.
bool isBoxDrawing(QChar c)
{
    return c.unicode() >= 0x2500 && c.unicode() <= 0x257F;
}

std::optional<QString> nonEmpty(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text.toString();
}

} // namespace

QString AttentionDetector::withoutBorders(QStringView line)
{
    QStringView text = trimSpacesAndTabs(line);
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (isBoxDrawing(text[begin]) || isSpaceOrTab(text[begin])))
        ++begin;
    while (end > begin && (isBoxDrawing(text[end - 1]) || isSpaceOrTab(text[end - 1])))
        --end;
    return text.sliced(begin, end - begin).toString();
}

// Compiled once for every terminal: a launch that restores many tabs would otherwise compile them per tab.
const QList<AttentionDetector::PatternDef>& AttentionDetector::compiledRules()
{
    static const QList<PatternDef> rules = [] {
        QList<PatternDef> compiled;
        for (RuleText& rule : ruleTexts()) {
            QRegularExpression regex = compileIcuPattern(rule.pattern);
            if (!regex.isValid())
                continue;
            compiled.append(PatternDef{std::move(regex), rule.kind, std::move(rule.description),
                std::move(rule.programContext), std::move(rule.questionOverride), std::move(rule.options),
                rule.amongOptionsOnly});
        }
        return compiled;
    }();
    return rules;
}

AttentionDetector::AttentionDetector()
    : m_patterns(compiledRules())
{
}

AttentionDetector::~AttentionDetector() = default;

std::optional<AttentionSignal> AttentionDetector::detect(const QStringList& lines)
{
    std::optional<Found> found = find(lines);
    if (!found)
        return std::nullopt;
    return std::move(found->signal);
}

bool AttentionDetector::matchesRow(const QRegularExpression& rule, const QString& text)
{
    return rule.match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption)
        .hasMatch();
}

// Circle rows are a menu's options only as a list right under the line that asks: at least two
// consecutive rows starting with a circle (inside a box's borders or beside a rail too, a pointer before
// the circle of the selected one), one of them empty (the choices not taken), and above them a
// line that asks (it ends in "?" or ":", or another rule takes it). A lone "●" is an agent's progress
// bullet, a lone "○" a status line, and "● Reading files" above "○ Compiling" is progress, not a choice.
// Gives, for each circle row of such a list among the lines read, the index of the line that asks.
QHash<qsizetype, qsizetype> AttentionDetector::circleOptions(const QStringList& lines, const QList<qsizetype>& indexes,
                                                             const QStringList& window) const
{
    static const QRegularExpression emptyCircle = compileIcuPattern(uR"(^\s*[○◯]\s)"_s);
    QHash<qsizetype, qsizetype> askedBy;
    const auto circleRule = std::find_if(m_patterns.cbegin(), m_patterns.cend(),
                                         [](const PatternDef& rule) { return rule.amongOptionsOnly; });
    if (circleRule == m_patterns.cend())
        return askedBy;
    // A box's borders and the pointer on the chosen row are not part of the row.
    const auto circleRow = [&circleRule](const QString& text) {
        return matchesRow(circleRule->regex, MenuRows::rowText(text));
    };
    const auto emptyCircleRow = [](const QString& text) { return matchesRow(emptyCircle, MenuRows::rowText(text)); };
    // Blank rows inside a box may part the list from the line that asks.
    const auto nonEmptyAbove = [&lines](qsizetype index) {
        do
            --index;
        while (index >= 0 && withoutBorders(lines.at(index)).isEmpty());
        return index;
    };
    qsizetype k = 0;
    while (k < window.size()) {
        if (!circleRow(window.at(k))) {
            ++k;
            continue;
        }
        // The list, bottom up, as far as it goes above the lines read too.
        QList<qsizetype> rows;
        bool anEmptyOne = false;
        for (; k < window.size() && circleRow(window.at(k)); ++k) {
            rows.append(indexes.at(k));
            anEmptyOne = anEmptyOne || emptyCircleRow(window.at(k));
        }
        qsizetype above = nonEmptyAbove(rows.last());
        while (above >= 0 && circleRow(searchableText(lines.at(above)))) {
            rows.append(above);
            anEmptyOne = anEmptyOne || emptyCircleRow(searchableText(lines.at(above)));
            above = nonEmptyAbove(above);
        }
        if (rows.size() < 2 || !anEmptyOne || above < 0)
            continue;
        const QString asking = withoutBorders(lines.at(above));
        const QString asked = searchableText(lines.at(above));
        const bool asks = asking.endsWith(u'?') || asking.endsWith(u':') ||
                          std::any_of(m_patterns.cbegin(), m_patterns.cend(), [&asked](const PatternDef& rule) {
                              return !rule.amongOptionsOnly && matchesRow(rule.regex, asked);
                          });
        if (!asks)
            continue;
        for (qsizetype row : std::as_const(rows))
            askedBy.insert(row, above);
    }
    return askedBy;
}

std::optional<QString> AttentionDetector::choiceNumber(QStringView option)
{
    static const QRegularExpression numbered(uR"(^(\d+)\. \S)"_s);
    const QRegularExpressionMatch match = numbered.match(option);
    return match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
}

QStringList AttentionDetector::choiceNumbers(const QStringList& options)
{
    QStringList numbers;
    for (const QString& option : options) {
        const std::optional<QString> number = choiceNumber(option);
        if (!number)
            return {};
        numbers.append(*number);
    }
    return numbers;
}

std::optional<AttentionDetector::Found> AttentionDetector::find(const QStringList& lines, const QList<bool>& settled)
{
    const std::lock_guard lock(m_mutex);
    // The lines read, bottom up, as searchable text: valid UTF-16 now, so PCRE2 need not check it
    // again for each of the rules.
    QList<qsizetype> indexes;
    QStringList window;
    for (qsizetype i = lines.size() - 1; i >= 0 && window.size() < windowLines; --i) {
        if (lines.at(i).isEmpty())
            continue;
        indexes.append(i);
        window.append(searchableText(lines.at(i)));
    }
    const QHash<qsizetype, qsizetype> askedBy = circleOptions(lines, indexes, window);
    for (qsizetype k = 0; k < window.size(); ++k) {
        const qsizetype i = indexes.at(k);
        if (i < settled.size() && settled.at(i))
            continue;
        const QString& text = window.at(k);
        for (const PatternDef& rule : std::as_const(m_patterns)) {
            // A list's question is the line that asks above it, not the option the rule matched.
            qsizetype at = i;
            if (rule.amongOptionsOnly) {
                const auto asking = askedBy.constFind(i);
                if (asking == askedBy.constEnd() || (*asking < settled.size() && settled.at(*asking)))
                    continue;
                at = *asking;
            } else if (!matchesRow(rule.regex, text)) {
                continue;
            }
            const QString& line = lines.at(at);
            return Found{AttentionSignal{
                             .id = QUuid::createUuid(),
                             .kind = rule.kind,
                             .description = rule.description,
                             .triggerLine = line,
                             .screenLine = std::nullopt,
                             .detectedAt = QDateTime::currentDateTimeUtc(),
                             .programContext = rule.programContext,
                             .question = rule.questionOverride ? rule.questionOverride : nonEmpty(withoutBorders(line)),
                             .options = rule.options.isEmpty() ? MenuRows::below(lines, at) : rule.options,
                             .debugReason = std::nullopt,
                             .source = AttentionSignal::Source::pattern,
                         },
                         at};
        }
    }
    return std::nullopt;
}

std::optional<AttentionSignal> AttentionDetector::detectTrailingPrompt(const QStringList& lines)
{
    std::optional<Found> found = findTrailingPrompt(lines, false);
    if (!found)
        return std::nullopt;
    return std::move(found->signal);
}

std::optional<AttentionDetector::Found> AttentionDetector::findTrailingPrompt(const QStringList& lines,
                                                                              bool terminalReadsLines)
{
    const std::lock_guard lock(m_mutex);
    if (std::optional<Found> prompt = lastLineAsks(lines))
        return prompt;
    if (terminalReadsLines)
        return std::nullopt;
    // Without a model, nothing else reads the menus agents draw: their last line is a row or a hint.
    const std::optional<MenuRows::PointerMenu> menu = MenuRows::pointerMenu(lines);
    if (!menu)
        return std::nullopt;
    const QString question = withoutBorders(lines.at(menu->question));
    return Found{AttentionSignal{
                     .id = QUuid::createUuid(),
                     .kind = AttentionKind::interactiveMenu,
                     .description = u"Interactive selection"_s,
                     .triggerLine = question,
                     .screenLine = std::nullopt,
                     .detectedAt = QDateTime::currentDateTimeUtc(),
                     .programContext = std::nullopt,
                     .question = question,
                     .options = menu->options,
                     .debugReason = std::nullopt,
                     .source = AttentionSignal::Source::heuristic,
                 },
                 menu->question};
}

std::optional<AttentionDetector::Found> AttentionDetector::lastLineAsks(const QStringList& lines)
{
    const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const QString& line) { return !line.isEmpty(); });
    const qsizetype promptIndex = lines.rend() - last - 1;
    if (last == lines.rend())
        return std::nullopt;
    const QString prompt = withoutBorders(*last);
    if (prompt.isEmpty())
        return std::nullopt;
    // A combining mark after the "?" ends the text, so it fails this test as a whole character should.
    const QChar lastChar = prompt.back();
    if (lastChar != u'?' && lastChar != u':')
        return std::nullopt;
    // A web address, a comment or a compiler's location arrow may end in ":" or "?" and asks nothing.
    for (QStringView prefix : {u"http://", u"https://", u"//", u"#", u"-->"}) {
        if (startsWithCharacters(prompt, prefix))
            return std::nullopt;
    }
    return Found{AttentionSignal{
                     .id = QUuid::createUuid(),
                     .kind = AttentionKind::generalInput,
                     .description = u"Waiting for input"_s,
                     .triggerLine = prompt,
                     .screenLine = std::nullopt,
                     .detectedAt = QDateTime::currentDateTimeUtc(),
                     .programContext = std::nullopt,
                     .question = prompt,
                     // A numbered menu printed above the prompt ("Your choice (1-3): ") is what it asks to pick from.
                     .options = MenuRows::above(lines, promptIndex),
                     .debugReason = std::nullopt,
                     .source = AttentionSignal::Source::heuristic,
                 },
                 promptIndex};
}

} // namespace velk
