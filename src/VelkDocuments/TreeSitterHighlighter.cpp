/*
 * Turns source code into coloured runs with tree-sitter queries. The constructor compiles each
 * grammar's query files into a table keyed by lower-case language name; `highlight` then parses
 * the code, gathers the query's captures in painting order, paints one colour per UTF-16 unit and
 * joins equal neighbours into runs. Failures degrade instead of propagating: a grammar that does
 * not load is left out of the table, and code without a usable grammar or tree comes back as plain
 * text.
 */
#include "TreeSitterHighlighter.h"

#include "HighlightColor.h"
#include "Log.h"

#include <VelkSupport/Expected.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <tuple>

extern "C" const TSLanguage* tree_sitter_json();
extern "C" const TSLanguage* tree_sitter_swift();

namespace velk::documents {
namespace {

using namespace Qt::StringLiterals;

// The first entry is the one `configuration` keeps, so highlights has to stay in front.
const std::array queryNames{u"highlights"_s, u"injections"_s, u"locals"_s};

struct QueryDeleter {
    void operator()(TSQuery* query) const { ts_query_delete(query); }
};
using QueryPointer = std::unique_ptr<TSQuery, QueryDeleter>;

// What a grammar's query folder holds, compiled; only the highlights query is used.
struct LanguageConfiguration {
    QueryPointer highlights;
};

QString queryErrorText(TSQueryError error)
{
    switch (error) {
    case TSQueryErrorNone:
        break;
    case TSQueryErrorSyntax:
        return u"syntax error"_s;
    case TSQueryErrorNodeType:
        return u"unknown node type"_s;
    case TSQueryErrorField:
        return u"unknown field"_s;
    case TSQueryErrorCapture:
        return u"unknown capture"_s;
    case TSQueryErrorStructure:
        return u"impossible pattern"_s;
    case TSQueryErrorLanguage:
        return u"incompatible grammar"_s;
    }
    return u"error"_s;
}

// Compiles whichever of the query files exist. A missing file is skipped, while one that cannot be
// opened or compiled fails the whole grammar, even when it is not the highlights query.
// `highlights` can therefore come back null, which `loadGrammar` has to check.
Expected<LanguageConfiguration, QString> configuration(const TSLanguage* language, const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return tl::unexpected(u"no query folder at "_s + folder);
    LanguageConfiguration result;
    for (const QString& name : queryNames) {
        QFile file(QDir(folder).filePath(name + u".scm"_s));
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            return tl::unexpected(file.fileName() + u": "_s + file.errorString());
        const QByteArray source = file.readAll();
        uint32_t errorOffset = 0;
        TSQueryError error = TSQueryErrorNone;
        QueryPointer query(ts_query_new(language, source.constData(), uint32_t(source.size()), &errorOffset, &error));
        if (!query) {
            return tl::unexpected(file.fileName() + u": "_s + queryErrorText(error) + u" at offset "_s
                                  + QString::number(errorOffset));
        }
        if (name == queryNames[0])
            result.highlights = std::move(query);
    }
    return result;
}

// One captured node. `start` and `end` count UTF-16 units, with `end` exclusive; `nameParts` is
// the number of dot-separated parts in the name.
struct Capture {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype nameParts = 0;
    uint16_t pattern = 0;
    QString name;
};

StyledText plain(const QString& code)
{
    StyledText result;
    appendRun(result, StyledRun{.text = code, .color = ColorRole::textPrimary});
    return result;
}

QList<Capture> captures(const TreeSitterHighlighter::Grammar& grammar, TSNode root, QStringView code)
{
    QList<Capture> result;
    TSQueryCursor* cursor = ts_query_cursor_new();
    ts_query_cursor_exec(cursor, grammar.highlightsQuery.get(), root);
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor, &match)) {
        // tree-sitter's C library stores predicates such as #eq? without evaluating them, so
        // matches that fail them are dropped here.
        if (!grammar.predicates->accepts(match, code))
            continue;
        for (uint16_t i = 0; i < match.capture_count; ++i) {
            const QString& captureName = grammar.captureNames.at(match.captures[i].index);
            if (captureName.isEmpty())
                continue;
            // Node offsets are bytes of UTF-16 text, two per QChar: bytes 8 to 14 become units 4
            // to 7.
            result.append(Capture{.start = qsizetype(ts_node_start_byte(match.captures[i].node) / 2),
                                  .end = qsizetype(ts_node_end_byte(match.captures[i].node) / 2),
                                  .nameParts = captureName.count(u'.') + 1,
                                  .pattern = match.pattern_index,
                                  .name = captureName});
        }
    }
    ts_query_cursor_delete(cursor);
    // Later captures paint over earlier ones, so this order settles overlaps: a capture starting
    // further in wins over the one around it. At the same start, a name like `function.method` (2
    // parts) wins over `function` (1 part), and after that the later pattern wins.
    std::stable_sort(result.begin(), result.end(), [](const Capture& a, const Capture& b) {
        return std::tie(a.start, a.nameParts, a.pattern) < std::tie(b.start, b.nameParts, b.pattern);
    });
    return result;
}

// Joins neighbouring characters of one colour into runs.
StyledText runsOf(const QString& code, const QList<ColorRole>& colours)
{
    StyledText result;
    qsizetype start = 0;
    // `i` runs one past the last character so that the final run is closed too: colours A, A, B
    // over `abc` give `ab` at i = 2 and `c` at i = 3.
    for (qsizetype i = 1; i <= code.size(); ++i) {
        if (i < code.size() && colours[i] == colours[start])
            continue;
        result.append(StyledRun{.text = code.sliced(start, i - start), .color = colours[start]});
        start = i;
    }
    return result;
}

} // namespace

QString TreeSitterHighlighter::defaultQueryRoot()
{
    return u":/tree-sitter"_s;
}

TreeSitterHighlighter::TreeSitterHighlighter(QString queryRoot)
    : m_queryRoot(std::move(queryRoot))
{
    if (std::optional<Grammar> swift = loadGrammar(tree_sitter_swift(), u"Swift"_s))
        m_grammars.insert(u"swift"_s, *swift);
    if (std::optional<Grammar> json = loadGrammar(tree_sitter_json(), u"JSON"_s)) {
        m_grammars.insert(u"json"_s, *json);
        m_grammars.insert(u"jsonc"_s, *json);
    }
    // QHash has no fixed order; sorting keeps the log line the same from run to run.
    QStringList keys = m_grammars.keys();
    keys.sort();
    qCInfo(lcDocuments).noquote() << u"TreeSitterHighlighter loaded grammars: "_s + keys.join(u", "_s);
}

std::optional<TreeSitterHighlighter::Grammar> TreeSitterHighlighter::loadGrammar(const TSLanguage* language,
                                                                                 const QString& name) const
{
    const QString folder = m_queryRoot + u"/TreeSitter"_s + name + u"_TreeSitter"_s + name
        + u".bundle/Contents/Resources/queries"_s;
    Expected<LanguageConfiguration, QString> loaded = configuration(language, folder);
    if (!loaded) {
        qCWarning(lcDocuments).noquote() << u"tree-sitter "_s + name + u": failed to load — "_s + loaded.error();
        return std::nullopt;
    }
    if (!loaded->highlights) {
        qCWarning(lcDocuments).noquote() << u"tree-sitter "_s + name + u": no highlights query in bundle"_s;
        return std::nullopt;
    }
    Grammar grammar{.language = language,
                    .highlightsQuery = {},
                    .predicates = std::make_shared<const CapturePredicates>(loaded->highlights.get()),
                    .captureNames = {}};
    // Ids are visited in ascending order, so a name's position in the list equals the capture
    // index that matches report.
    for (uint32_t id = 0; id < ts_query_capture_count(loaded->highlights.get()); ++id) {
        uint32_t length = 0;
        const char* captureName = ts_query_capture_name_for_id(loaded->highlights.get(), id, &length);
        grammar.captureNames.append(QString::fromUtf8(captureName, length));
    }
    // Ownership moves without the query changing address. TSQuery is an opaque type, so its
    // deleter has to go along.
    grammar.highlightsQuery = std::shared_ptr<const TSQuery>(loaded->highlights.release(), QueryDeleter());
    return grammar;
}

StyledText TreeSitterHighlighter::highlight(const QString& code, const QString& language) const
{
    const auto grammar = m_grammars.constFind(language.toLower());
    if (code.isEmpty() || grammar == m_grammars.cend() || !grammar->highlightsQuery)
        return plain(code);
    // A parser holds state of its own, so each call makes one and shares just the loaded grammar
    // with other threads.
    TSParser* parser = ts_parser_new();
    TSTree* tree = nullptr;
    if (ts_parser_set_language(parser, grammar->language)) {
        // The length is in bytes, hence twice the QChar count.
        tree = ts_parser_parse_string_encoding(parser, nullptr, reinterpret_cast<const char*>(code.utf16()),
                                               uint32_t(code.size() * 2), TSInputEncodingUTF16);
    }
    ts_parser_delete(parser);
    if (!tree)
        return plain(code);
    QList<ColorRole> colours(code.size(), ColorRole::textPrimary);
    for (const Capture& capture : captures(*grammar, ts_tree_root_node(tree), code)) {
        // A range outside the text would write past the end of `colours`.
        if (capture.end > code.size() || capture.start > capture.end)
            continue;
        std::fill(colours.begin() + capture.start, colours.begin() + capture.end, highlightColor(capture.name));
    }
    // Nodes point into the tree, so it is freed only after the captures have been collected.
    ts_tree_delete(tree);
    return runsOf(code, colours);
}

} // namespace velk::documents
