#include "MarkdownBlockBuilder.h"

#include "MarkdownTableView.h"
#include "PaintedBox.h"
#include "StyledTextLabel.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace velk {

using documents::BlockView;
using documents::ColorRole;
using documents::Fill;

namespace {

constexpr int listIndent = 16;
constexpr int itemSpacing = 4;
constexpr int markerGap = 8;
constexpr int bulletColumn = 14;
constexpr int numberColumn = 22;
constexpr int quoteBar = 3;
constexpr int quoteGap = 10;
constexpr int quoteSpacing = 8;
constexpr qreal quoteOpacity = 0.85;
constexpr int boxPadding = 10;
constexpr qreal boxRadius = 6;
constexpr double boxFillOpacity = 0.5;

using LinkHandler = MarkdownBlockBuilder::LinkHandler;

StyledTextLabel* label(const documents::StyledText& text, const StyledTextLabel::Style& style,
                       const LinkHandler& onLink, QWidget* parent)
{
    auto* result = new StyledTextLabel(text, style, parent);
    QObject::connect(result, &StyledTextLabel::linkActivated, result, onLink);
    return result;
}

// Code and raw HTML end with the line feed of their last line, which would draw as an empty line.
documents::StyledText withoutFinalLineFeed(documents::StyledText text)
{
    if (!text.isEmpty() && text.last().text.endsWith(u'\n')) {
        text.last().text.chop(1);
        if (text.last().text.isEmpty())
            text.removeLast();
    }
    return text;
}

QVBoxLayout* stack(QWidget* owner, int spacing, QMargins margins = {})
{
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QWidget* textBlock(const BlockView& view, const LinkHandler& onLink, QWidget* parent, qreal opacity)
{
    return label(view.text,
                 StyledTextLabel::Style{.font = view.font,
                                        .color = view.color,
                                        .opacity = opacity,
                                        .lineSpacing = view.lineSpacing,
                                        .padding = QMargins(0, view.spaceAbove, 0, view.spaceBelow)},
                 onLink, parent);
}

QWidget* children(const std::vector<BlockView>& blocks, int spacing, const LinkHandler& onLink, QWidget* parent,
                  qreal opacity)
{
    auto* holder = new QWidget(parent);
    QVBoxLayout* layout = stack(holder, spacing);
    for (const BlockView& child : blocks)
        layout->addWidget(MarkdownBlockBuilder::build(child, onLink, holder, opacity));
    return holder;
}

QWidget* list(const BlockView& view, const LinkHandler& onLink, QWidget* parent, qreal opacity)
{
    const bool ordered = view.kind == BlockView::Kind::orderedList;
    auto* holder = new QWidget(parent);
    QVBoxLayout* rows = stack(holder, itemSpacing, QMargins(listIndent, 0, 0, 0));
    for (const BlockView& item : view.children) {
        auto* row = new QHBoxLayout();
        row->setSpacing(markerGap);
        auto* marker = label({documents::StyledRun{.text = item.marker}},
                             StyledTextLabel::Style{.color = item.color,
                                                    .opacity = opacity,
                                                    .wrap = false,
                                                    .alignment = ordered ? Qt::AlignTrailing : Qt::AlignLeading},
                             onLink, holder);
        marker->setFixedWidth(ordered ? numberColumn : bulletColumn);
        row->addWidget(marker, 0, Qt::AlignTop);
        row->addWidget(children(item.children, itemSpacing, onLink, holder, opacity), 1, Qt::AlignTop);
        rows->addLayout(row);
    }
    return holder;
}

QWidget* quote(const BlockView& view, const LinkHandler& onLink, QWidget* parent, qreal opacity)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setSpacing(quoteGap);
    row->setContentsMargins(0, view.spaceAbove, 0, view.spaceBelow);
    auto* bar = new PaintedBox(PaintedBox::Look{.fill = Fill{.role = ColorRole::separatorStrong}}, holder);
    bar->setFixedWidth(quoteBar);
    row->addWidget(bar);
    row->addWidget(children(view.children, quoteSpacing, onLink, holder, opacity * quoteOpacity), 1);
    return holder;
}

QWidget* code(const BlockView& view, const LinkHandler& onLink, QWidget* parent, qreal opacity)
{
    auto* box = new PaintedBox(
        PaintedBox::Look{.fill = Fill{.role = ColorRole::controlBackground, .opacity = boxFillOpacity},
                         .cornerRadius = boxRadius},
        parent);
    auto* text = label(withoutFinalLineFeed(view.text),
                       StyledTextLabel::Style{.font = view.font,
                                              .opacity = opacity,
                                              .wrap = false,
                                              .padding = QMargins(boxPadding, boxPadding, boxPadding, boxPadding)},
                       onLink, nullptr);
    auto* scroller = new QScrollArea(box);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own: the keyboard reads and scrolls the document as a whole.
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setWidget(text);
    text->setAutoFillBackground(false);
    scroller->setFixedHeight(text->sizeHint().height());
    QVBoxLayout* layout = stack(box, 0);
    layout->addWidget(scroller);
    return box;
}

QWidget* html(const BlockView& view, const LinkHandler& onLink, QWidget* parent, qreal opacity)
{
    return label(withoutFinalLineFeed(view.text),
                 StyledTextLabel::Style{.font = view.font,
                                        .color = view.color,
                                        .opacity = opacity,
                                        .padding = QMargins(boxPadding, boxPadding, boxPadding, boxPadding),
                                        .background = Fill{.role = ColorRole::controlBackground, .opacity = boxFillOpacity},
                                        .cornerRadius = int(boxRadius)},
                 onLink, parent);
}

QWidget* rule(const BlockView& view, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    QVBoxLayout* layout = stack(holder, 0, QMargins(0, view.spaceAbove, 0, view.spaceBelow));
    auto* line = new PaintedBox(PaintedBox::Look{.fill = Fill{.role = ColorRole::separator}}, holder);
    line->setFixedHeight(1);
    layout->addWidget(line);
    return holder;
}

} // namespace

QWidget* MarkdownBlockBuilder::build(const BlockView& view, const LinkHandler& onLink, QWidget* parent, qreal opacity)
{
    switch (view.kind) {
    case BlockView::Kind::heading:
    case BlockView::Kind::paragraph:
        return textBlock(view, onLink, parent, opacity);
    case BlockView::Kind::bulletList:
    case BlockView::Kind::orderedList:
        return list(view, onLink, parent, opacity);
    case BlockView::Kind::listItem:
        return children(view.children, itemSpacing, onLink, parent, opacity);
    case BlockView::Kind::quote:
        return quote(view, onLink, parent, opacity);
    case BlockView::Kind::code:
        return code(view, onLink, parent, opacity);
    case BlockView::Kind::table:
        return new MarkdownTableView(view, onLink, parent);
    case BlockView::Kind::rule:
        return rule(view, parent);
    case BlockView::Kind::html:
        return html(view, onLink, parent, opacity);
    }
    return new QWidget(parent);
}

} // namespace velk
