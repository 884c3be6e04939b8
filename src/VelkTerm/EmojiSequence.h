#pragma once

#include "Cell.h"

#include <vector>

namespace velk::term {

// Where the emoji sequence starting at `first` in a row of cells ends (one past its last cell): a
// pictograph with a skin-tone modifier, pictographs joined by zero-width joiners, or a pair of
// regional indicators (a flag). Each of its characters keeps the cells its width gives it, as
// programs count them; together they are drawn as one glyph across those cells. For anything
// else, the end of the cell at `first`.
int emojiSequenceEnd(const std::vector<Cell>& cells, int first);

} // namespace velk::term
