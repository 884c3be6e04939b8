#include "PlanRowList.h"

#include <QVBoxLayout>

namespace velk {

PlanRowList::PlanRowList(int sideMargin, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Tab goes from row to row, each brought into view; the list itself is no stop.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_list = new QWidget(this);
    m_list->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(sideMargin, 0, sideMargin, 24);
    m_rows->setSpacing(4);
    // Rows go above the stretch, so a short list sits at the top.
    m_rows->addStretch(1);
    setWidget(m_list);
}

void PlanRowList::clearRows()
{
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
}

void PlanRowList::appendRow(QWidget* row)
{
    m_rows->insertWidget(m_rows->count() - 1, row);
}

QWidget* PlanRowList::centred(QWidget* content, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace velk
