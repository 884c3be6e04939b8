#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace velk {

// A plan tab's list page: rows one under another, scrolling up and down, on the tab's own background.
class PlanRowList : public QScrollArea {
    Q_OBJECT
public:
    PlanRowList(int sideMargin, QWidget* parent = nullptr);

    // What the rows are made in.
    QWidget* rowParent() const { return m_list; }
    // Removes and deletes every row.
    void clearRows();
    void appendRow(QWidget* row);

    // A page with `content` in its middle, for the tabs' waiting and empty states.
    static QWidget* centred(QWidget* content, QWidget* parent);

private:
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace velk
