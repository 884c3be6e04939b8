#pragma once

#include <VelkDocuments/MarkdownBlock.h>

#include <QWidget>

#include <functional>

class QGridLayout;

namespace velk {

class StyledTextLabel;

// A Markdown table: a grid of header and body cells inside a rounded border, the header row on a
// faint band with a divider under it. Cells are placed by position and never aligned by the
// delimiter row.
class MarkdownTableView : public QWidget {
    Q_OBJECT

public:
    MarkdownTableView(const documents::BlockView& table, const std::function<void(const QUrl&)>& onLink,
                      QWidget* parent = nullptr);

    // The cells, row by row, the header row first.
    const QList<QList<StyledTextLabel*>>& cells() const { return m_cells; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QGridLayout* m_grid = nullptr;
    QList<QList<StyledTextLabel*>> m_cells;
};

} // namespace velk
