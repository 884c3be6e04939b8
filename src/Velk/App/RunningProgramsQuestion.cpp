/*
 * Builds the close question from the scope, which picks title and verb, and the program names,
 * whose count picks singular or plural.
 */
#include "RunningProgramsQuestion.h"

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// "a", "a and b", "a, b and c".
QString listed(const QStringList& names)
{
    // For an empty list, value(0) gives an empty string where first() would assert.
    if (names.size() < 2)
        return names.value(0);
    return names.first(names.size() - 1).join(u", "_s) + u" and "_s + names.last();
}

QString title(CloseScope scope)
{
    switch (scope) {
    case CloseScope::tab:
        return u"Close this tab?"_s;
    case CloseScope::window:
        return u"Close this window?"_s;
    case CloseScope::application:
        return u"Quit Velk?"_s;
    }
    return {};
}

} // namespace

RunningProgramsQuestion runningProgramsQuestion(CloseScope scope, const QStringList& programs)
{
    // With "vim" and "make" in a tab, the text reads "vim and make are still running. Closing ends
    // them."
    const bool one = programs.size() == 1;
    const QString running = listed(programs) + (one ? u" is still running. "_s : u" are still running. "_s);
    const QString closing = scope == CloseScope::application ? u"Quitting"_s : u"Closing"_s;
    return {title(scope), running + closing + (one ? u" ends it."_s : u" ends them."_s), u"Close"_s, u"Cancel"_s};
}

} // namespace velk
