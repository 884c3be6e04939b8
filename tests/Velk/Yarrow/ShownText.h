#pragma once

#include <QLabel>
#include <QTextDocumentFragment>

namespace velk::test {

// What a label shows, markup and all rendered: rich text as the reader sees it.
inline QString shownText(const QLabel& label)
{
    if (label.textFormat() == Qt::PlainText)
        return label.text();
    return QTextDocumentFragment::fromHtml(label.text()).toPlainText();
}

} // namespace velk::test
