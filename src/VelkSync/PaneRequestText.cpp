#include "PaneRequestText.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace velk::sync {

QString quotedLiteral(QStringView text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(u'"');
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            quoted.append(u"\\\\");
            break;
        case u'"':
            quoted.append(u"\\\"");
            break;
        case u'\n':
            quoted.append(u"\\n");
            break;
        case u'\r':
            quoted.append(u"\\r");
            break;
        case u'\t':
            quoted.append(u"\\t");
            break;
        case u'\0':
            quoted.append(u"\\0");
            break;
        default:
            if (c.category() == QChar::Other_Control)
                quoted.append(u"\\u{"_s + QString::number(c.unicode(), 16) + u'}');
            else
                quoted.append(c);
        }
    }
    quoted.append(u'"');
    return quoted;
}

std::optional<QUrl> parseUriReference(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> fileUrlFromPathText(const QString& text)
{
    // Only the lower-case prefix makes a URL: "FILE:///x" is an ordinary relative path.
    if (text.startsWith(u"file://")) {
        const auto url = parseUriReference(text);
        if (!url || !url->isLocalFile())
            return std::nullopt;
        return url;
    }
    if (text.startsWith(u'/')) {
        // Qt reads "//name/..." as a network share on host "name"; on Linux any run of leading
        // slashes names the root, so "//tmp/x" is the file "/tmp/x".
        qsizetype slashes = 1;
        while (slashes < text.size() && text[slashes] == u'/')
            ++slashes;
        return QUrl::fromLocalFile(text.sliced(slashes - 1));
    }
    QString folder = QDir::currentPath();
    if (!folder.endsWith(u'/'))
        folder.append(u'/');
    return QUrl::fromLocalFile(folder + text);
}

} // namespace velk::sync
