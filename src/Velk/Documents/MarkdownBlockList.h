#pragma once

#include <Velk/Shell/AccessibleNode.h>
#include <VelkDocuments/MarkdownRenderer.h>

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <vector>

namespace velk {

class StyledTextLabel;

// The rendered blocks of a document one under another, in a vertical scroll area. Widgets are made
// only for blocks that scroll into view; the others stand in with an estimated height until then,
// so a long document opens at once. A block whose id and view are unchanged by new blocks keeps its
// widget (and so its sideways scroll position). A Tab stop whose arrows and page keys scroll; Tab
// then goes from link to link of the document, in reading order, scrolling each into view, and
// Return opens the one it is on as a click would. Screen readers read every block from the blocks
// themselves, built or not (markdownReading), the links among them as links.
class MarkdownBlockList : public QAbstractScrollArea, public AccessibleNodeSource {
    Q_OBJECT

public:
    explicit MarkdownBlockList(QWidget* parent = nullptr);
    ~MarkdownBlockList() override;

    void setBlocks(QList<documents::MarkdownRenderer::Block> blocks);
    const QList<documents::MarkdownRenderer::Block>& blocks() const { return m_blocks; }

    // How many blocks have widgets so far.
    qsizetype builtBlockCount() const;
    // The widget of a block, made when needed; for tests and grabs of the whole list.
    QWidget* blockWidget(qsizetype index);
    // The height of all blocks with their spacing and padding, as far as it is known.
    int contentHeight() const;

    std::vector<AccessibleNode> accessibleNodes() const override;
    QRect accessibleNodeRect(int index) const override;
    QRect accessiblePartRect(int index, const std::vector<int>& path, const AccessibleNode& node) const override;
    std::vector<int> focusedPath() const override;
    bool pressNode(int index, const AccessibleNode& node) override;

    // The link the keyboard is on, in reading order over the whole document; -1 while it is on the
    // document itself.
    int focusedLink() const { return m_focusedLink; }
    int linkCount() const { return int(m_links.size()); }

Q_SIGNALS:
    // A link of a block was clicked.
    void linkActivated(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Link {
        qsizetype block;
        // Its number among the links of its block.
        int ordinal;
        QUrl target;
    };
    struct Entry {
        QPointer<QWidget> widget;
        int height = 0;
        bool measured = false;
    };

    int contentWidth() const;
    // Where each block's top stands in the whole content.
    std::vector<int> blockTops() const;
    int estimatedHeight(const documents::BlockView& view) const;
    void measure(qsizetype index);
    void relayout();
    // The label that draws a link of a built block, and the link's number within it.
    std::pair<StyledTextLabel*, int> linkLabel(qsizetype block, int ordinal) const;
    void focusLink(int index);
    void revealLink(int index);

    QList<documents::MarkdownRenderer::Block> m_blocks;
    std::vector<Entry> m_entries;
    int m_measuredWidth = -1;
    bool m_inLayout = false;
    std::vector<Link> m_links;
    int m_focusedLink = -1;
};

} // namespace velk
