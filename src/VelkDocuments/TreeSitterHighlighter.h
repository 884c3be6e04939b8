#pragma once

#include <VelkDocuments/CapturePredicates.h>
#include <VelkDocuments/Highlighter.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <tree_sitter/api.h>

#include <memory>
#include <optional>

namespace velk::documents {

// Colours code with the tree-sitter grammars built in: Swift for "swift", JSON for "json" and
// "jsonc". Grammars and their queries are loaded once, when the highlighter is made, and only read
// afterwards, so one highlighter may serve several threads.
class TreeSitterHighlighter final : public Highlighter {
public:
    // One loaded grammar: its language and its compiled highlights query.
    struct Grammar {
        const TSLanguage* language = nullptr;
        std::shared_ptr<const TSQuery> highlightsQuery;
        std::shared_ptr<const CapturePredicates> predicates;
        // The query's capture names by capture id, without the leading at sign.
        QStringList captureNames;
    };

    // Where the grammars' query folders are found in the application's resources.
    static QString defaultQueryRoot();

    // Reads each grammar's queries from its bundle folder under `queryRoot`.
    explicit TreeSitterHighlighter(QString queryRoot = defaultQueryRoot());

    StyledText highlight(const QString& code, const QString& language) const override;

    // The grammar of `language` with its queries compiled, or nothing (and a log line) when its
    // queries cannot be read or do not compile, or it has no highlights query.
    std::optional<Grammar> loadGrammar(const TSLanguage* language, const QString& name) const;

private:
    QString m_queryRoot;
    QHash<QString, Grammar> m_grammars;
};

} // namespace velk::documents
