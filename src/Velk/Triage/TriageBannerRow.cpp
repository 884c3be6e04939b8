/*
 * Builds the shared start of a banner inside the given widget. The layout and both labels are
 * children of that widget, which deletes them, so this struct only points at them.
 */
#include "TriageBannerRow.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velk {

namespace {

constexpr QMargins padding(12, 7, 12, 7);

} // namespace

TriageBannerRow::TriageBannerRow(QWidget* banner, TriageBanner kind, int spacing)
    : layout(new QHBoxLayout(banner))
    , icon(new QLabel(banner))
    , text(new QLabel(triageBannerText(kind), banner))
{
    layout->setContentsMargins(padding);
    layout->setSpacing(spacing);
    icon->setFixedSize(iconSide, iconSide);
    layout->addWidget(icon);
    text->setWordWrap(true);
    QFont font = text->font();
    font.setPixelSize(textSize);
    text->setFont(font);
    // The stretch gives the text the width left over.
    layout->addWidget(text, 1);
}

int TriageBannerRow::naturalWidth() const
{
    // Follows the layout set up above, so a change to its margins or icon size belongs here too.
    return padding.left() + iconSide + layout->spacing() + text->fontMetrics().horizontalAdvance(text->text()) + 1 +
           padding.right();
}

} // namespace velk
