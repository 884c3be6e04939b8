/*
 * Turns the parts of a digest text into one styled text and a flat row of reference chips, and
 * works out what each chip shows and opens. The text and the chips are built separately from the
 * same list; a chip's `part` index links it back to its run.
 */
#include "RichTextComposition.h"

namespace velk::documents {
namespace {

using namespace Qt::StringLiterals;

QString statusDot(const QString& status)
{
    if (status == u"healthy"_s)
        return u"\U0001F7E2"_s;
    if (status == u"at-risk"_s)
        return u"\U0001F7E1"_s;
    if (status == u"blocked"_s)
        return u"\U0001F534"_s;
    return {};
}

} // namespace

StyledText composeRichText(const QList<yarrow::RichTextPart>& parts)
{
    StyledText text;
    for (const yarrow::RichTextPart& part : parts) {
        // The dot is a run of its own and never bold, even before a bold part: a healthy, bold
        // "API" gives a plain dot and space, then a bold "API".
        if (part.status)
            appendRun(text, StyledRun{.text = statusDot(*part.status) + u" "_s});
        appendRun(text, StyledRun{.text = part.text, .bold = part.bold});
    }
    return text;
}

QList<ReferenceChip> referenceChips(const QList<yarrow::RichTextPart>& parts)
{
    QList<ReferenceChip> chips;
    for (qsizetype index = 0; index < parts.size(); ++index) {
        if (!parts[index].references)
            continue;
        // The offset is the row's size before the append, so it counts across parts: parts with
        // two and one references give offsets 0, 1, 2 and part indexes 0, 0, 1.
        for (const yarrow::YarrowReference& reference : *parts[index].references)
            chips.append(ReferenceChip{.part = index, .offset = chips.size(), .ref = reference});
    }
    return chips;
}

QString chipText(const yarrow::YarrowReference& reference)
{
    // Only an absent field falls through to the next; a label that is present but empty is used as
    // it is.
    return reference.label.value_or(reference.title.value_or(reference.value.value_or(reference.type)));
}

QString chipSymbol(const yarrow::YarrowReference& reference)
{
    if (reference.type == u"pr"_s)
        return u"arrow.triangle.pull"_s;
    if (reference.type == u"branch"_s)
        return u"arrow.triangle.branch"_s;
    if (reference.type == u"linear"_s)
        return u"smallcircle.filled.circle"_s;
    return u"link"_s;
}

QString chipHelp(const yarrow::YarrowReference& reference)
{
    return reference.detail.value_or(chipText(reference));
}

std::optional<QUrl> referenceURLToOpen(const yarrow::YarrowReference& reference)
{
    if (!reference.url)
        return std::nullopt;
    const QUrl url(*reference.url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A relative address has an empty scheme and is refused here as well.
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s))
        return std::nullopt;
    return url;
}

} // namespace velk::documents
