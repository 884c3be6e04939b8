#pragma once

#include <vector>

namespace velk::term {

// Which visible rows changed since the widget last painted: per row the lowest and highest dirty
// column (an empty range when clean), or everything at once.
struct TerminalDamage {
    struct RowRange {
        int firstColumn = -1;
        int lastColumn = -1;
        bool isDirty() const { return firstColumn >= 0; }
    };

    bool full = false;
    std::vector<RowRange> rows;

    bool isEmpty() const
    {
        if (full)
            return false;
        for (const RowRange& row : rows) {
            if (row.isDirty())
                return false;
        }
        return true;
    }
};

} // namespace velk::term
