#pragma once

#include <Velk/Shell/AccessibleNode.h>
#include <VelkDocuments/MarkdownRenderer.h>

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <vector>

namespace velk {

// The rendered blocks of a document one under another, in a vertical scroll area. Widgets are made
// only for blocks that scroll into view; the others stand in with an estimated height until then,
// so a long document opens at once. A block whose id and view are unchanged by new blocks keeps its
// widget (and so its sideways scroll position). A Tab stop whose arrows and page keys scroll;
// screen readers read every block from the blocks themselves, built or not (markdownReading).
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

Q_SIGNALS:
    // A link of a block was clicked.
    void linkActivated(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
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

    QList<documents::MarkdownRenderer::Block> m_blocks;
    std::vector<Entry> m_entries;
    int m_measuredWidth = -1;
    bool m_inLayout = false;
};

} // namespace velk
