/*
 * Holds the shared wording as plain text with commands in backticks, and turns such text into HTML
 * for labels or into bare words for speech.
 */
#include "YarrowMessages.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace velk::yarrowMessages {

QString keyRejectedTitle()
{
    return u"Your Yarrow key was rejected"_s;
}

QString keyRejectedAdvice()
{
    return u"Run `yarrow login` in your terminal again, or paste a new token in Settings \u2192 Yarrow."_s;
}

QString keyRejected()
{
    return keyRejectedTitle() + u". "_s + keyRejectedAdvice();
}

QString unknownFormat()
{
    return u"This response uses a format Velk doesn't recognize yet \u2014 please update Velk."_s;
}

QString richText(const QString& text)
{
    // Split on backticks, every odd piece is a command; an unpaired backtick stays as typed.
    const QStringList pieces = text.split(u'`');
    // The qt tag makes Qt take the text as rich even when no command is in it.
    QString html = u"<qt>"_s;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString escaped = pieces[i].toHtmlEscaped();
        // For "a `b` c `d" the pieces are a, b, c, d: b is a command, while d, odd but last, gets
        // its backtick back.
        const bool command = i % 2 == 1 && i + 1 < pieces.size();
        if (command)
            html += u"<code>"_s + escaped + u"</code>"_s;
        else
            html += (i % 2 == 1 ? u"`"_s : QString()) + escaped;
    }
    return html + u"</qt>"_s;
}

QString spokenText(const QString& text)
{
    QString spoken = text;
    return spoken.remove(u'`');
}

} // namespace velk::yarrowMessages
