#pragma once

#include <VelkDocuments/StyledText.h>

namespace velk::documents {

// Turns the code of one code block into coloured text. The result holds the code unchanged, with a
// colour on every character; fonts belong to whoever draws it.
class Highlighter {
public:
    virtual ~Highlighter() = default;
    virtual StyledText highlight(const QString& code, const QString& language) const = 0;
};

} // namespace velk::documents
