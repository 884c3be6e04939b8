#pragma once

#include <QList>

namespace velk {

// Where each row of a long list lies while only the rows that have been on screen were measured: a
// measured row takes its own height, every other one the mean height of those measured (a first
// guess while none is), with a fixed gap between rows. The total covers every row from the start,
// so a scroll range made from it reaches the last row however few were measured. No widgets.
class RowExtents {
public:
    RowExtents(int gap, int firstGuess);

    // `count` rows, none measured.
    void reset(qsizetype count);
    qsizetype count() const { return m_heights.size(); }

    void setMeasured(qsizetype index, int height);
    bool isMeasured(qsizetype index) const { return m_heights[index] >= 0; }

    int height(qsizetype index) const;
    // The top of a row; count() gives the end of the last row and its gap.
    int top(qsizetype index) const;
    // The height of all the rows, without a gap after the last.
    int total() const;
    // The row that covers `y` or whose gap does; the last row below the end, the first above 0.
    qsizetype indexAt(int y) const;

private:
    int guess() const;
    void updateTops() const;

    int m_gap;
    int m_firstGuess;
    // A measured height, or -1.
    QList<int> m_heights;
    qint64 m_measuredSum = 0;
    qsizetype m_measuredCount = 0;
    // The top of each row and the end after the last, kept until a height changes.
    mutable QList<int> m_tops;
    mutable bool m_topsValid = false;
};

} // namespace velk
