#pragma once

namespace velk::term {

// How many cells a character takes: 0 for combining marks and format characters such as joiners,
// bidi marks and tags (they join the character before them), 2 for East Asian wide and full-width characters and emoji
// presented as pictures, 1 for everything else.
int characterWidth(char32_t character);

} // namespace velk::term
