/*
 * Wraps text at a fixed width and reports the resulting height as an ordinary size hint, so
 * layouts need not negotiate height for width.
 */
#include "CentredNote.h"

namespace velk {

CentredNote::CentredNote(const QString& text, int width, QWidget* parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter);
    setFixedWidth(width);
}

bool CentredNote::hasHeightForWidth() const
{
    return false;
}

QSize CentredNote::sizeHint() const
{
    return {width(), heightForWidth(width())};
}

QSize CentredNote::minimumSizeHint() const
{
    return sizeHint();
}

} // namespace velk
