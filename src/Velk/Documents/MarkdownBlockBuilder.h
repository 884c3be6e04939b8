#pragma once

#include <VelkDocuments/MarkdownBlock.h>

#include <QUrl>

#include <functional>

class QWidget;

namespace velk {

// Builds the widgets of one rendered block: text labels inside stacks for headings, paragraphs,
// lists and quotes, a sideways-scrolling box for code, a grid for tables. Every link click of the
// block reaches `onLink`.
class MarkdownBlockBuilder {
public:
    using LinkHandler = std::function<void(const QUrl&)>;

    MarkdownBlockBuilder() = delete;

    // `opacity` fades every colour of the block (the content of quotes).
    static QWidget* build(const documents::BlockView& view, const LinkHandler& onLink, QWidget* parent,
                          qreal opacity = 1.0);

    // Where a widget of a built block stands in the block's reading (markdownReading): the child
    // indices from the block's part down to the part it shows, "/" between them, empty for the
    // block itself. The widgets of a part inside another carry the inner part's place.
    static QString partOf(const QWidget& widget);
    // The number, among the block's links, of the first link of a text label of the block.
    static int firstLinkOf(const QWidget& label);
};

} // namespace velk
