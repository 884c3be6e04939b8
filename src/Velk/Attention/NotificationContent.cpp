/*
 * Turns an attention signal into the words of a notification. composeContent fills title, subtitle
 * and body from the signal and the session's folder; desktopBody then folds subtitle and body into
 * one text for a server without subtitles. Both must be given the same signal, because desktopBody
 * picks its hint by the signal's kind and options. The functions keep no state between calls.
 */
#include "NotificationContent.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// Counted in user-perceived characters, so an emoji or an accented letter is never split.
constexpr qsizetype maxCharacters = 120;

// Text of up to 120 characters comes back whole. The end of character 119 is remembered on the
// way, and meeting a 121st returns those 119 plus the ellipsis, which makes 120 again.
QString cut(const QString& text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype endOfKept = 0;
    while (graphemes.toNextBoundary() != -1) {
        ++count;
        if (count == maxCharacters - 1)
            endOfKept = graphemes.position();
        if (count > maxCharacters)
            return text.left(endOfKept) + u'…';
    }
    return text;
}

// Expands a leading "~" and tidies the path as text, so that two spellings of one folder compare
// equal: with home "/home/u", "~/src/" becomes "/home/u/src". A form like "~name" is not expanded.
QString standardizedPath(const QString& folder, const QString& homeFolder)
{
    QString path = folder;
    if (path == u"~"_s || path.startsWith(u"~/"_s))
        path = homeFolder + path.mid(1);
    return QDir::cleanPath(QUrl::fromLocalFile(path).toLocalFile());
}

} // namespace

std::optional<QString> nonEmptyTrimmed(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> folderLabel(const QString& workingFolder, const QString& homeFolder)
{
    const QString folder = workingFolder.trimmed();
    if (folder.isEmpty())
        return std::nullopt;
    const QString path = standardizedPath(folder, homeFolder);
    if (path == standardizedPath(homeFolder, homeFolder))
        return std::nullopt;
    // The tidied path has no trailing slash, which would make the file name empty; what remains
    // empty here is the root.
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString yesNoHint(const QString& triggerLine)
{
    // Case matters: "[Y/n]" and "[Yes/no]" match, "[y/N]" and "[y/n]" do not.
    static const QRegularExpression capitalYes(u"\\[Y(?:es)?/n(?:o)?\\]"_s);
    return triggerLine.contains(capitalYes) ? u"[Y/n]"_s : u"[y/N]"_s;
}

QString optionsLine(const QStringList& options)
{
    return cut(u"Options: "_s + options.join(u", "_s));
}

NotificationContent composeContent(const QString& sessionTitle, const QString& workingFolder,
                                   const AttentionSignal& signal, const QString& homeFolder)
{
    NotificationContent content;
    // A program context of nothing but white space counts as absent, and the session's title takes
    // its place.
    content.title = signal.programContext ? nonEmptyTrimmed(*signal.programContext).value_or(sessionTitle) : sessionTitle;
    if (const auto label = folderLabel(workingFolder, homeFolder))
        content.title += u" · "_s + *label;

    // The trigger line stands in for a missing or blank question, so the subtitle is absent only
    // when both are blank.
    content.subtitle = signal.question ? nonEmptyTrimmed(*signal.question) : std::nullopt;
    if (!content.subtitle)
        content.subtitle = nonEmptyTrimmed(signal.triggerLine);

    switch (signal.kind) {
    case AttentionKind::yesNo:
        content.body = yesNoHint(signal.triggerLine);
        break;
    case AttentionKind::password:
        content.body = u"Password requested"_s;
        break;
    case AttentionKind::confirmation:
        // A ping asks nothing: no reply to invite.
        if (!signal.isPing())
            content.body = signal.options.isEmpty() ? u"Reply yes/no"_s : optionsLine(signal.options);
        break;
    case AttentionKind::interactiveMenu:
        content.body = signal.options.isEmpty() ? signal.description : optionsLine(signal.options);
        break;
    case AttentionKind::generalInput:
    case AttentionKind::processError: {
        // A prompt over a menu ("Your choice (1-3): ") asks for one of its rows.
        if (!signal.options.isEmpty()) {
            content.body = optionsLine(signal.options);
            break;
        }
        const auto trigger = nonEmptyTrimmed(signal.triggerLine);
        // When the trigger line already serves as subtitle, the description is used instead of
        // showing the line twice.
        content.body = trigger && trigger != content.subtitle ? cut(*trigger) : signal.description;
        break;
    }
    }
    return content;
}

QString desktopBody(const NotificationContent& content, const AttentionSignal& signal)
{
    // For general input the hint is the signal's description: the screen line that composeContent
    // takes there is the question itself or a line near it.
    std::optional<QString> hint;
    switch (signal.kind) {
    case AttentionKind::generalInput:
    case AttentionKind::processError:
        // With options, content.body is the options line and is kept; without them it may be the
        // raw trigger line, so the description is used.
        hint = nonEmptyTrimmed(signal.options.isEmpty() ? signal.description : content.body);
        break;
    case AttentionKind::yesNo:
    case AttentionKind::password:
    case AttentionKind::confirmation:
    case AttentionKind::interactiveMenu:
        hint = nonEmptyTrimmed(content.body);
        break;
    }
    if (!content.subtitle)
        return hint.value_or(QString());
    const QString& question = *content.subtitle;
    // "Continue? [Y/n]" already holds the hint "[Y/n]" and stands alone, while "Continue?" gets
    // the hint on a second line.
    if (!hint || question.contains(*hint, Qt::CaseInsensitive))
        return question;
    return question + u'\n' + *hint;
}

} // namespace velk
