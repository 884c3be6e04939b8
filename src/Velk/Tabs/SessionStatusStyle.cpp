/*
 * Maps a terminal's state to a colour, a badge decision and a phrase, and a tab tint to its
 * palette colour. The three session functions test needsAttention() before the status kind, so a
 * running terminal that needs the user looks and reads like one waiting for input. Nothing is
 * stored; each call reads the session afresh.
 */
#include "SessionStatusStyle.h"

#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Shell/Palette.h>

using namespace Qt::StringLiterals;

namespace velk {

const DynamicColor& SessionStatusStyle::statusColor(const TerminalSession& session)
{
    if (session.needsAttention())
        return Palette::attention();
    switch (session.status().kind) {
    case SessionStatus::Kind::launching:
    case SessionStatus::Kind::completed:
        return Palette::textSecondary();
    case SessionStatus::Kind::running:
        return Palette::positive();
    case SessionStatus::Kind::waitingForInput:
        return Palette::attention();
    case SessionStatus::Kind::failed:
        return Palette::negative();
    }
    // Reached only by a kind outside the cases above, which then gets the neutral colour.
    return Palette::textSecondary();
}

bool SessionStatusStyle::showsStatusBadge(const TerminalSession& session)
{
    // A running terminal has no badge until it needs attention; launching, waiting, failed and
    // completed ones have it regardless.
    return session.needsAttention() || session.status().kind != SessionStatus::Kind::running;
}

QString SessionStatusStyle::statusText(const TerminalSession& session)
{
    if (session.needsAttention())
        return u"Waiting for input"_s;
    switch (session.status().kind) {
    case SessionStatus::Kind::launching:
        return u"Starting"_s;
    case SessionStatus::Kind::running:
        return u"Running"_s;
    case SessionStatus::Kind::waitingForInput:
        return u"Waiting for input"_s;
    case SessionStatus::Kind::failed:
        return u"Failed"_s;
    case SessionStatus::Kind::completed:
        // Completed shares the final return with any value outside the enumerators.
        break;
    }
    return u"Finished"_s;
}

const DynamicColor& tabTintColor(sync::TabTint tint)
{
    switch (tint) {
    case sync::TabTint::slate:
        return Palette::tintSlate();
    case sync::TabTint::aqua:
        return Palette::tintAqua();
    case sync::TabTint::mint:
        return Palette::tintMint();
    case sync::TabTint::citrus:
        return Palette::tintCitrus();
    case sync::TabTint::amber:
        return Palette::tintAmber();
    case sync::TabTint::coral:
        return Palette::tintCoral();
    case sync::TabTint::rose:
        return Palette::tintRose();
    // Lilac doubles as the fallback, so a reference is returned for any value.
    case sync::TabTint::lilac:
        break;
    }
    return Palette::tintLilac();
}

} // namespace velk
