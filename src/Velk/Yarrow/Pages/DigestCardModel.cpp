/*
 * Derives the texts and status colours of a digest card from the digest's records. The functions
 * keep no state and draw nothing. Optional fields shape the result: an absent repository shortens
 * the stats, an absent status gives no label, and an absent summary gives way to the feature's
 * name.
 */
#include "DigestCardModel.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

const QString separator = u" \u00B7 "_s;

QString counted(qint64 count, const QString& noun)
{
    // Only exactly 1 stays singular, so 0 gives "0 events".
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : u"s"_s);
}

// The first character as the reader sees it, combining marks and all.
QString firstCharacter(const QString& text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // Falls back to one code unit should the finder report no boundary.
    return text.left(end > 0 ? end : 1);
}

QString trimmedOfSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString DigestCardModel::unknownFormatNotice()
{
    return u"This digest uses a narrative format Velk doesn't recognize yet \u2014 please update Velk."_s;
}

QStringList DigestCardModel::statsLine(const yarrow::YarrowDigest& digest)
{
    // Both counts are listed even at zero; only the repository can be missing.
    QStringList pieces{counted(digest.eventCount, u"event"_s), counted(digest.contributorCount, u"contributor"_s)};
    if (digest.focusRepository)
        pieces.append(*digest.focusRepository);
    return pieces;
}

QString DigestCardModel::statsText(const yarrow::YarrowDigest& digest)
{
    return statsLine(digest).join(separator);
}

std::optional<DigestCardModel::StatusLabel> DigestCardModel::highlightStatusLabel(const std::optional<QString>& status)
{
    // An absent optional equals no string, so it passes every test and ends at nullopt, as an
    // unknown or differently cased status does.
    if (status == u"healthy"_s)
        return StatusLabel{u"healthy"_s, NamedColor::green};
    if (status == u"at-risk"_s)
        return StatusLabel{u"at risk"_s, NamedColor::orange};
    if (status == u"blocked"_s)
        return StatusLabel{u"blocked"_s, NamedColor::red};
    return std::nullopt;
}

QString DigestCardModel::highlightToolTip(const yarrow::YarrowFeatureHighlight& highlight)
{
    return highlight.oneLineSummary.value_or(highlight.featureName);
}

QString DigestCardModel::contributorInitials(const QString& name)
{
    const QString trimmed = trimmedOfSpacesAndTabs(name);
    // The split is at the first space, so the second initial comes from the second word, not the
    // last: "Ada Mary Byron" gives "AM".
    const qsizetype space = trimmed.indexOf(u' ');
    QString initials = firstCharacter(space < 0 ? trimmed : trimmed.left(space));
    // Trimming left no space at the end, so at least one character follows this one.
    if (space >= 0)
        initials += firstCharacter(trimmed.mid(space + 1));
    initials = initials.toUpper();
    // A blank name still gets a middle dot, so the result is never empty.
    return initials.isEmpty() ? u"\u00B7"_s : initials;
}

} // namespace velk
