/*
 * Reduces each question to a plain form, then tests the two forms for equality or containment,
 * with no state kept between calls.
 */
#include "QuestionMatch.h"

#include <QStringList>

namespace velk {

namespace {

constexpr qsizetype minimumContainedLength = 8;

bool keeps(char32_t c)
{
    if (c == U' ' || c == U'\t')
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

} // namespace

QString QuestionMatch::normalized(const QString& question)
{
    QString kept;
    kept.reserve(question.size());
    // Code points, not UTF-16 units, are categorised, so a letter stored as a surrogate pair is
    // judged whole. "Proceed? [Y/n]" becomes "proceed yn".
    for (char32_t c : question.toLower().toUcs4()) {
        if (keeps(c))
            kept.append(QString::fromUcs4(&c, 1));
    }
    return kept.simplified();
}

bool QuestionMatch::matches(const QString& dismissed, const QString& candidate)
{
    const QString a = normalized(dismissed);
    const QString b = normalized(candidate);
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const bool aShorter = a.size() <= b.size();
    const QString& shorter = aShorter ? a : b;
    const QString& longer = aShorter ? b : a;
    // Without the length floor, a dismissed "yes" would match a longer question that merely
    // contains it.
    return shorter.size() >= minimumContainedLength && longer.contains(shorter);
}

} // namespace velk
