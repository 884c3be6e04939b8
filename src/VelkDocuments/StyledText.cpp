/*
 * Builds and reads texts made of styled runs. appendRun() keeps a text compact by dropping empty
 * runs and joining equal neighbours; plainText() and links() walk the runs in order, so link
 * positions are offsets into the plain text.
 */
#include "StyledText.h"

namespace velk::documents {
namespace {

// A new attribute of a run must be compared here too, or appendRun() would merge runs that differ
// in it and lose the second one's value.
bool sameAttributes(const StyledRun& a, const StyledRun& b)
{
    return a.font == b.font && a.color == b.color && a.background == b.background && a.bold == b.bold
        && a.strikethrough == b.strikethrough && a.underline == b.underline && a.link == b.link;
}

} // namespace

QString plainText(const StyledText& text)
{
    QString result;
    for (const StyledRun& run : text)
        result += run.text;
    return result;
}

QList<TextLink> links(const StyledText& text)
{
    QList<TextLink> found;
    qsizetype at = 0;
    bool previousLinked = false;
    for (const StyledRun& run : text) {
        const bool linked = !run.link.isEmpty();
        // A link whose text is styled in parts spans several runs: "a" and a bold "b" with one
        // target at offset 4 become one link of length 2. Unlinked text between two runs keeps
        // them apart, even with the same target.
        if (linked && previousLinked && found.last().target == run.link) {
            found.last().length += run.text.size();
            found.last().text += run.text;
        } else if (linked) {
            found.append({at, run.text.size(), run.link, run.text});
        }
        previousLinked = linked;
        at += run.text.size();
    }
    return found;
}

void appendRun(StyledText& text, StyledRun run)
{
    if (run.text.isEmpty())
        return;
    if (!text.isEmpty() && sameAttributes(text.last(), run)) {
        text.last().text += run.text;
        return;
    }
    text.append(std::move(run));
}

} // namespace velk::documents
