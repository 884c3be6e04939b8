#pragma once

#include <QString>

namespace velk {

// Whether a new question is the one the user dismissed, asked again in other letters or words
// around it: both are lower-cased and reduced to letters, marks, digits and single spaces; they
// match when equal, or when the shorter (of at least 8 characters) lies inside the longer.
class QuestionMatch {
public:
    static QString normalized(const QString& question);
    static bool matches(const QString& dismissed, const QString& candidate);
};

} // namespace velk
