/*
 * Maps the capture names of a highlights query to colour roles through one fixed table. A lookup
 * compares the whole name and stops at the first match, so the order of entries matters only if a
 * name is listed twice.
 */
#include "HighlightColor.h"

#include <array>
#include <utility>

namespace velk::documents {
namespace {

using namespace Qt::StringLiterals;

// Dotted names need their own entries because a lookup does not fall back to the part before the
// dot: "string.quoted" is found here, while "string.special" is not, although "string" is.
const std::array colourTable{
    std::pair{u"keyword"_s, ColorRole::syntaxKeyword},
    std::pair{u"keyword.control"_s, ColorRole::syntaxKeyword},
    std::pair{u"keyword.function"_s, ColorRole::syntaxKeyword},
    std::pair{u"string"_s, ColorRole::syntaxString},
    std::pair{u"string.quoted"_s, ColorRole::syntaxString},
    std::pair{u"number"_s, ColorRole::syntaxNumber},
    std::pair{u"constant"_s, ColorRole::syntaxNumber},
    std::pair{u"constant.numeric"_s, ColorRole::syntaxNumber},
    std::pair{u"comment"_s, ColorRole::textSecondary},
    std::pair{u"comment.line"_s, ColorRole::textSecondary},
    std::pair{u"function"_s, ColorRole::syntaxFunction},
    std::pair{u"function.method"_s, ColorRole::syntaxFunction},
    std::pair{u"function.call"_s, ColorRole::syntaxFunction},
    std::pair{u"type"_s, ColorRole::syntaxType},
    std::pair{u"type.builtin"_s, ColorRole::syntaxType},
    std::pair{u"variable"_s, ColorRole::textPrimary},
    std::pair{u"variable.parameter"_s, ColorRole::textPrimary},
    std::pair{u"operator"_s, ColorRole::textSecondary},
    std::pair{u"punctuation"_s, ColorRole::textSecondary},
};

} // namespace

ColorRole highlightColor(QStringView captureName)
{
    for (const auto& [name, role] : colourTable) {
        if (name == captureName)
            return role;
    }
    // An unlisted name gets the same role as "variable".
    return ColorRole::textPrimary;
}

} // namespace velk::documents
