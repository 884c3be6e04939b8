#pragma once

namespace velk {

class MarkdownController;
class YarrowPreference;

// A spec shown in a window's Markdown pane belongs to the product it was fetched from, under the
// account then in force: another product chosen, a logout or another account closes it, as it takes
// everything else loaded for them.
void closeSpecsWithTheProduct(YarrowPreference& preference, MarkdownController& markdown);

} // namespace velk
