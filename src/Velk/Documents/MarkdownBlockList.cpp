#include "MarkdownBlockList.h"

#include "MarkdownBlockBuilder.h"
#include "MarkdownReading.h"
#include "StyledTextLabel.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/NodeTreeAccessible.h>

#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <functional>

namespace velk {

using documents::BlockView;
using documents::MarkdownRenderer;

namespace {

constexpr int blockSpacing = 12;
constexpr int sidePadding = 22;
constexpr int endPadding = 16;
// Rough text metrics for blocks not built yet: average character width and line height.
constexpr int estimatedCharacterWidth = 7;
constexpr int estimatedLineHeight = 18;

int textLines(const QString& text, int width)
{
    int lines = 0;
    const int perLine = std::max(1, width / estimatedCharacterWidth);
    for (const QStringView line : QStringView(text).split(u'\n'))
        lines += 1 + int(line.size()) / perLine;
    return lines;
}

} // namespace

MarkdownBlockList::MarkdownBlockList(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(estimatedLineHeight * 2);
    setFocusPolicy(Qt::StrongFocus);
    NodeTreeAccessible::install(*this, QAccessible::Document);
}

MarkdownBlockList::~MarkdownBlockList() = default;

void MarkdownBlockList::setBlocks(QList<MarkdownRenderer::Block> blocks)
{
    // A kept widget must not keep the ring of a link the keyboard was on.
    if (m_focusedLink >= 0) {
        const Link& old = m_links[size_t(m_focusedLink)];
        if (const auto [label, within] = linkLabel(old.block, old.ordinal); label)
            label->setRingedLink(-1);
    }
    // Widgets of blocks that come back unchanged are kept, by id.
    QHash<QString, qsizetype> previous;
    for (qsizetype i = 0; i < m_blocks.size(); ++i)
        previous.insert(m_blocks[i].id, i);
    std::vector<Entry> entries(size_t(blocks.size()));
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const auto found = previous.constFind(blocks[i].id);
        if (found != previous.cend() && m_blocks[*found].view == blocks[i].view)
            entries[size_t(i)] = std::exchange(m_entries[size_t(*found)], Entry{});
        else
            entries[size_t(i)].height = estimatedHeight(blocks[i].view);
    }
    for (Entry& stale : m_entries)
        delete stale.widget;
    m_blocks = std::move(blocks);
    m_entries = std::move(entries);
    const int focused = std::exchange(m_focusedLink, -1);
    m_links.clear();
    for (qsizetype block = 0; block < m_blocks.size(); ++block) {
        int ordinal = 0;
        for (const documents::TextLink& link : markdownReading::links(m_blocks[block].view))
            m_links.push_back({block, ordinal++, link.target});
    }
    relayout();
    // A document written again keeps the keyboard on the link at the same place, if there is one.
    if (focused >= 0 && focused < linkCount() && hasFocus())
        focusLink(focused);
    NodeTreeAccessible::contentChanged(*this);
}

qsizetype MarkdownBlockList::builtBlockCount() const
{
    return std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return !entry.widget.isNull(); });
}

QWidget* MarkdownBlockList::blockWidget(qsizetype index)
{
    if (index < 0 || index >= m_blocks.size())
        return nullptr;
    measure(index);
    return m_entries[size_t(index)].widget;
}

int MarkdownBlockList::contentHeight() const
{
    int total = 2 * endPadding;
    for (const Entry& entry : m_entries)
        total += entry.height;
    return total + blockSpacing * std::max(0, int(m_entries.size()) - 1);
}

std::vector<int> MarkdownBlockList::blockTops() const
{
    std::vector<int> tops(m_entries.size());
    int y = endPadding;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        tops[i] = y;
        y += m_entries[i].height + blockSpacing;
    }
    return tops;
}

std::vector<AccessibleNode> MarkdownBlockList::accessibleNodes() const
{
    return markdownReading::nodes(m_blocks);
}

QRect MarkdownBlockList::accessibleNodeRect(int index) const
{
    if (index < 0 || size_t(index) >= m_entries.size())
        return {};
    const int top = blockTops()[size_t(index)] - verticalScrollBar()->value();
    return QRect(viewport()->mapTo(this, QPoint(sidePadding, top)), QSize(contentWidth(), m_entries[size_t(index)].height));
}

QRect MarkdownBlockList::accessiblePartRect(int index, const std::vector<int>& path, const AccessibleNode& node) const
{
    const QRect block = accessibleNodeRect(index);
    QWidget* built = index >= 0 && size_t(index) < m_entries.size() ? m_entries[size_t(index)].widget.data() : nullptr;
    if (!built || (path.empty() && node.link < 0))
        return block;
    const auto inBlock = [&](const QWidget& widget, const QRect& local) {
        return local.translated(widget.mapTo(built, QPoint()) + block.topLeft());
    };
    if (node.link >= 0) {
        const auto [label, within] = linkLabel(index, node.link);
        return label ? inBlock(*label, label->linkRect(within)) : block;
    }
    // A part is where the widgets showing it, and the parts inside it, stand together.
    QStringList steps;
    for (const int step : path)
        steps.append(QString::number(step));
    const QString part = steps.join(u'/');
    QRect found;
    for (QWidget* widget : built->findChildren<QWidget*>()) {
        const QString of = MarkdownBlockBuilder::partOf(*widget);
        if (of == part || of.startsWith(part + u'/'))
            found |= inBlock(*widget->parentWidget(), widget->geometry());
    }
    return found.isEmpty() ? block : found;
}

std::pair<StyledTextLabel*, int> MarkdownBlockList::linkLabel(qsizetype block, int ordinal) const
{
    QWidget* built = block >= 0 && size_t(block) < m_entries.size() ? m_entries[size_t(block)].widget.data() : nullptr;
    if (!built)
        return {nullptr, -1};
    QList<StyledTextLabel*> labels = built->findChildren<StyledTextLabel*>();
    if (auto* itself = qobject_cast<StyledTextLabel*>(built))
        labels.prepend(itself);
    for (StyledTextLabel* label : std::as_const(labels)) {
        const int first = MarkdownBlockBuilder::firstLinkOf(*label);
        if (first >= 0 && ordinal >= first && ordinal < first + label->linkCount())
            return {label, ordinal - first};
    }
    return {nullptr, -1};
}

std::vector<int> MarkdownBlockList::focusedPath() const
{
    if (m_focusedLink < 0)
        return {};
    const Link& link = m_links[size_t(m_focusedLink)];
    // The link's part, found in the block's reading.
    std::vector<int> path{int(link.block)};
    std::function<bool(const AccessibleNode&)> find = [&](const AccessibleNode& node) {
        for (size_t index = 0; index < node.children.size(); ++index) {
            path.push_back(int(index));
            if (node.children[index].link == link.ordinal || find(node.children[index]))
                return true;
            path.pop_back();
        }
        return false;
    };
    return find(markdownReading::node(m_blocks[link.block].view)) ? path : std::vector<int>{};
}

bool MarkdownBlockList::pressNode(int index, const AccessibleNode& node)
{
    for (const Link& link : m_links) {
        if (link.block == index && link.ordinal == node.link) {
            Q_EMIT linkActivated(link.target);
            return true;
        }
    }
    return false;
}

void MarkdownBlockList::focusLink(int index)
{
    if (m_focusedLink >= 0) {
        const Link& old = m_links[size_t(m_focusedLink)];
        if (const auto [label, within] = linkLabel(old.block, old.ordinal); label)
            label->setRingedLink(-1);
    }
    m_focusedLink = index;
    if (index >= 0)
        revealLink(index);
    viewport()->update();
    if (index >= 0) {
        NodeTreeAccessible::focusMoved(*this);
    } else if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent document(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&document);
    }
}

void MarkdownBlockList::revealLink(int index)
{
    const Link& link = m_links[size_t(index)];
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    // First the block, so that its widget is built and laid out; then the link inside it.
    measure(link.block);
    const int blockTop = blockTops()[size_t(link.block)];
    const int blockHeight = m_entries[size_t(link.block)].height;
    if (blockTop < bar->value() || blockTop + std::min(blockHeight, height) > bar->value() + height)
        bar->setValue(blockTop - endPadding);
    relayout();
    const auto [label, within] = linkLabel(link.block, link.ordinal);
    if (!label)
        return;
    QWidget* built = m_entries[size_t(link.block)].widget;
    const QRect inBlock = label->linkRect(within).translated(label->mapTo(built, QPoint()));
    const int top = blockTops()[size_t(link.block)] + inBlock.top();
    const int bottom = top + inBlock.height();
    if (top < bar->value())
        bar->setValue(top - endPadding);
    else if (bottom > bar->value() + height)
        bar->setValue(bottom - height + endPadding);
    label->setRingedLink(within);
}

bool MarkdownBlockList::focusNextPrevChild(bool next)
{
    // Tab goes through the links before it leaves the document; Shift+Tab goes back through them
    // to the document itself.
    if (hasFocus() && next && m_focusedLink + 1 < linkCount()) {
        focusLink(m_focusedLink + 1);
        return true;
    }
    if (hasFocus() && !next && m_focusedLink >= 0) {
        focusLink(m_focusedLink - 1);
        return true;
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void MarkdownBlockList::keyPressEvent(QKeyEvent* event)
{
    const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (activates && m_focusedLink >= 0 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        Q_EMIT linkActivated(m_links[size_t(m_focusedLink)].target);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

int MarkdownBlockList::contentWidth() const
{
    return std::max(1, viewport()->width() - 2 * sidePadding);
}

int MarkdownBlockList::estimatedHeight(const BlockView& view) const
{
    const int width = contentWidth();
    switch (view.kind) {
    case BlockView::Kind::heading:
    case BlockView::Kind::paragraph:
    case BlockView::Kind::html:
        return textLines(documents::plainText(view.text), width) * estimatedLineHeight + view.spaceAbove
            + view.spaceBelow;
    case BlockView::Kind::code:
        return int(documents::plainText(view.text).count(u'\n') + 1) * estimatedLineHeight + 20;
    case BlockView::Kind::table:
        return int(view.rows.size()) * (estimatedLineHeight + 10) + 16;
    case BlockView::Kind::rule:
        return 17;
    case BlockView::Kind::bulletList:
    case BlockView::Kind::orderedList:
    case BlockView::Kind::listItem:
    case BlockView::Kind::quote:
        break;
    }
    int total = 0;
    for (const BlockView& child : view.children)
        total += estimatedHeight(child) + 4;
    return total;
}

void MarkdownBlockList::measure(qsizetype index)
{
    Entry& entry = m_entries[size_t(index)];
    if (!entry.widget) {
        entry.widget = MarkdownBlockBuilder::build(
            m_blocks[index].view, [this](const QUrl& url) { Q_EMIT linkActivated(url); }, viewport());
        entry.measured = false;
    }
    if (entry.measured)
        return;
    const int width = contentWidth();
    int height = entry.widget->heightForWidth(width);
    if (height < 0)
        height = entry.widget->sizeHint().height();
    entry.height = height;
    entry.measured = true;
}

void MarkdownBlockList::relayout()
{
    if (m_inLayout)
        return;
    m_inLayout = true;
    const int width = contentWidth();
    if (width != m_measuredWidth) {
        m_measuredWidth = width;
        for (Entry& entry : m_entries)
            entry.measured = false;
    }

    // The block at the top of the view stays where it is while blocks are measured around it.
    const int scroll = verticalScrollBar()->value();
    qsizetype anchor = 0;
    int anchorTop = endPadding;
    while (anchor + 1 < qsizetype(m_entries.size())
           && anchorTop + m_entries[size_t(anchor)].height + blockSpacing <= scroll) {
        anchorTop += m_entries[size_t(anchor)].height + blockSpacing;
        ++anchor;
    }
    const int anchorOffset = scroll - anchorTop;

    // Build and measure what the view shows, from the anchor down.
    const int viewHeight = viewport()->height();
    int reach = -anchorOffset;
    for (qsizetype i = anchor; i < qsizetype(m_entries.size()) && reach < viewHeight; ++i) {
        measure(i);
        reach += m_entries[size_t(i)].height + blockSpacing;
    }

    const std::vector<int> tops = blockTops();
    const int total = contentHeight();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewHeight);
    bar->setRange(0, std::max(0, total - viewHeight));
    const int top = m_entries.empty() ? 0 : std::max(0, tops[size_t(anchor)] + anchorOffset);
    bar->setValue(top);
    const int value = bar->value();

    for (size_t i = 0; i < m_entries.size(); ++i) {
        QWidget* widget = m_entries[i].widget;
        if (!widget)
            continue;
        const bool visible = tops[i] + m_entries[i].height >= value && tops[i] <= value + viewHeight;
        if (visible && m_entries[i].measured) {
            widget->setGeometry(sidePadding, tops[i] - value, width, m_entries[i].height);
            widget->show();
        } else {
            widget->hide();
        }
    }
    m_inLayout = false;
}

void MarkdownBlockList::paintEvent(QPaintEvent*)
{
    // On a link, the link carries the ring.
    if (!hasFocus() || m_focusedLink >= 0)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ring;
    ring.addRoundedRect(QRectF(viewport()->rect()).adjusted(3, 3, -3, -3), 8, 8);
    paintFocusRing(painter, ring, appearanceOf(palette()));
}

void MarkdownBlockList::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Come back to with Shift+Tab, the document starts at its last link.
    if (event->reason() == Qt::BacktabFocusReason && linkCount() > 0)
        focusLink(linkCount() - 1);
    viewport()->update();
}

void MarkdownBlockList::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // A menu or another window takes the keyboard for a while; anything else leaves the document.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason && m_focusedLink >= 0)
        focusLink(-1);
    viewport()->update();
}

void MarkdownBlockList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void MarkdownBlockList::scrollContentsBy(int, int)
{
    relayout();
}

bool MarkdownBlockList::viewportEvent(QEvent* event)
{
    // A shown block's widgets may have changed their size (fonts): measure those again.
    if (event->type() == QEvent::LayoutRequest) {
        for (Entry& entry : m_entries) {
            if (entry.widget && entry.widget->isVisible())
                entry.measured = false;
        }
        relayout();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace velk
