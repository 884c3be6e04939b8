#pragma once

#include <VelkDocuments/StyledText.h>
#include <VelkYarrow/YarrowRichText.h>

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace velk::documents {

// One reference chip under a digest text: which run it came from and how it is drawn.
struct ReferenceChip {
    // Index of the run in the parts, and of the chip in the row (from 0).
    qsizetype part = 0;
    qsizetype offset = 0;
    yarrow::YarrowReference ref;

    friend bool operator==(const ReferenceChip&, const ReferenceChip&) = default;
};

// The runs joined into one text: bold where a run asks, a status dot and a space in front of a run
// with a status. No font or colour is set: the text takes those of where it is shown.
StyledText composeRichText(const QList<yarrow::RichTextPart>& parts);

// Every reference of every run, in run order and then reference order.
QList<ReferenceChip> referenceChips(const QList<yarrow::RichTextPart>& parts);

// Label, else title, else value, else type.
QString chipText(const yarrow::YarrowReference& reference);
// The symbol name of the chip's icon.
QString chipSymbol(const yarrow::YarrowReference& reference);
// The hover text: the detail when there is one, else the chip text.
QString chipHelp(const yarrow::YarrowReference& reference);
// The address a click on the chip opens: only http and https, in any letter case.
std::optional<QUrl> referenceURLToOpen(const yarrow::YarrowReference& reference);

} // namespace velk::documents
