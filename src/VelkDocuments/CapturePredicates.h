#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <tree_sitter/api.h>

#include <cstdint>

namespace velk::documents {

// The text tests a query writes beside its patterns (#match?, #eq? and their not- forms). The
// tree-sitter runtime hands them over unevaluated, so without them a pattern such as "a receiver
// that starts with a capital is a type" would colour every receiver. Other predicates are left
// alone: they do not decide whether a match counts.
class CapturePredicates {
public:
    explicit CapturePredicates(const TSQuery* query);

    // Whether every text test of the match's pattern holds over `code` (UTF-16, as parsed).
    bool accepts(const TSQueryMatch& match, QStringView code) const;

private:
    struct Test {
        bool negated = false;
        uint32_t captureId = 0;
        // #eq? against a second capture, against a literal, or #match? against a pattern.
        std::optional<uint32_t> otherCaptureId;
        QString literal;
        std::optional<QRegularExpression> pattern;
    };

    static QStringView captureText(const TSQueryMatch& match, uint32_t captureId, QStringView code);
    static bool holds(const Test& test, const TSQueryMatch& match, QStringView code);

    QList<QList<Test>> m_testsByPattern;
};

} // namespace velk::documents
