#pragma once

namespace velk {

class MarkdownController;
class YarrowPreference;

// A spec shown in a window's Markdown pane was fetched under the account then in force: a logout or
// another account closes it, as it takes everything else that account loaded.
void closeSpecsWithTheAccount(YarrowPreference& preference, MarkdownController& markdown);

} // namespace velk
