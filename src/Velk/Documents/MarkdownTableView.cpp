/*
 * Lays a table's cells out in a grid and paints the header band and the border behind them. The
 * constructor does all the building: it adds a label for each cell, a divider under the first row,
 * and the column stretches. paintEvent then takes the band from the grid's current geometry, so it
 * follows the layout when the widget is resized. m_cells mirrors the table's rows without the
 * divider, so its row indices differ from the grid's after the header.
 */
#include "MarkdownTableView.h"

#include "DocumentColors.h"
#include "PaintedBox.h"
#include "StyledTextLabel.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace velk {

using documents::ColorRole;

namespace {

constexpr int columnSpacing = 12;
constexpr int rowSpacing = 6;
constexpr int padding = 8;
constexpr qreal cornerRadius = 6;

} // namespace

MarkdownTableView::MarkdownTableView(const documents::BlockView& table, const std::function<void(const QUrl&)>& onLink,
                                     QWidget* parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    setAccessibleName(table.accessibilityLabel);
    m_grid->setHorizontalSpacing(columnSpacing);
    m_grid->setVerticalSpacing(rowSpacing);
    m_grid->setContentsMargins(padding, padding, padding, padding);
    // Runs one ahead of the table's row after the header, as the divider takes a grid row: table
    // rows 0, 1 and 2 land in grid rows 0, 2 and 3.
    int gridRow = 0;
    for (qsizetype row = 0; row < table.rows.size(); ++row) {
        const bool header = row == 0;
        m_cells.append(QList<StyledTextLabel*>());
        for (qsizetype column = 0; column < table.rows[row].size(); ++column) {
            const int inset = header ? 4 : 2;
            auto* cell = new StyledTextLabel(
                table.rows[row][column],
                StyledTextLabel::Style{.font = documents::TextFont{.weight = header ? documents::FontWeight::semibold
                                                                                    : documents::FontWeight::regular},
                                       .padding = QMargins(0, inset, 0, inset)},
                this);
            QObject::connect(cell, &StyledTextLabel::linkActivated, cell, onLink);
            m_cells.last().append(cell);
            m_grid->addWidget(cell, gridRow, int(column), Qt::AlignTop | Qt::AlignLeading);
        }
        ++gridRow;
        if (header) {
            auto* divider = new PaintedBox(PaintedBox::Look{.fill = documents::Fill{.role = ColorRole::separator}}, this);
            divider->setFixedHeight(1);
            // The span is kept at one column or more, even when the table reports 0 columns.
            m_grid->addWidget(divider, gridRow++, 0, 1, std::max(1, table.columns));
        }
    }
    // Only the last column takes spare width, so three columns get stretches 0, 0 and 1 and the
    // cells stay packed towards the leading edge.
    for (int column = 0; column < table.columns; ++column)
        m_grid->setColumnStretch(column, column + 1 == table.columns ? 1 : 0);
}

void MarkdownTableView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    if (m_grid->rowCount() > 0) {
        // Uniting the cell rectangles also covers the spacing between columns, which would
        // otherwise show as gaps in the band.
        QRect band = m_grid->cellRect(0, 0);
        for (int column = 1; column < m_grid->columnCount(); ++column)
            band = band.united(m_grid->cellRect(0, column));
        QColor fill = documentColor(ColorRole::controlBackground, appearance);
        // Scales the alpha the colour already has: an opaque colour ends at 0.4, one at 0.5 ends
        // at 0.2.
        fill.setAlphaF(fill.alphaF() * 0.4f);
        painter.fillRect(band, fill);
    }
    painter.setPen(QPen(documentColor(ColorRole::separator, appearance), 1.0));
    // The half-pixel inset keeps the whole 1-pixel line inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

} // namespace velk
