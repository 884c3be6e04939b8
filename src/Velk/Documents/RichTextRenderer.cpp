/*
 * Stacks one label with the whole text over one row of chips, both made once in the constructor
 * from the same parts. Without chips no row is added, so no empty spacing is left under the text.
 */
#include "RichTextRenderer.h"

#include "ReferenceChipButton.h"
#include "StyledTextLabel.h"

#include <VelkDocuments/RichTextComposition.h>

#include <QBoxLayout>

namespace velk {

namespace {

constexpr int spacing = 6;

} // namespace

RichTextRenderer::RichTextRenderer(const QList<yarrow::RichTextPart>& parts, const QFont& font, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    m_text = new StyledTextLabel(documents::composeRichText(parts),
                                 StyledTextLabel::Style{.inheritFontAndColor = true}, this);
    // The label's style inherits, so this font reaches the runs that set none of their own.
    m_text->setFont(font);
    layout->addWidget(m_text);

    const QList<documents::ReferenceChip> chips = documents::referenceChips(parts);
    if (chips.isEmpty())
        return;
    auto* row = new QHBoxLayout();
    row->setSpacing(spacing);
    for (const documents::ReferenceChip& chip : chips)
        row->addWidget(new ReferenceChipButton(chip, this), 0, Qt::AlignVCenter);
    // Takes the spare width, so the chips gather at the leading edge.
    row->addStretch(1);
    layout->addLayout(row);
}

} // namespace velk
