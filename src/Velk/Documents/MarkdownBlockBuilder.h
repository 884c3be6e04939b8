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
};

} // namespace velk
