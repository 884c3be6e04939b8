/*
 * Turns enter and leave events into a hovered flag with a change signal, for bells that find their
 * frame through enclosing.
 */
#include "HoverHighlightFrame.h"

namespace velk {

HoverHighlightFrame::HoverHighlightFrame(QWidget* parent)
    : QWidget(parent)
{
}

HoverHighlightFrame* HoverHighlightFrame::enclosing(const QWidget& widget)
{
    for (QWidget* ancestor = widget.parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (auto* frame = qobject_cast<HoverHighlightFrame*>(ancestor))
            return frame;
    return nullptr;
}

void HoverHighlightFrame::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void HoverHighlightFrame::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void HoverHighlightFrame::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    // Stored before the signal goes out, because BellButton::refresh takes no argument and reads
    // hovered() instead.
    m_hovered = hovered;
    Q_EMIT hoveredChanged(hovered);
}

} // namespace velk
