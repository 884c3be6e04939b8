#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace velk {

// Whether this process may start the web engine. Run as root with its sandbox on, the engine ends
// the whole process, and every terminal with it, at the first page it makes; so then no page or
// web view is made, and browser surfaces and agents get the reason instead.
namespace BrowserAvailability {

inline constexpr QStringView rootRefusal = u"The built-in browser does not run as root. Set "
                                           u"QTWEBENGINE_DISABLE_SANDBOX=1 to run it without its sandbox.";

// The reason no web view may be made, or none: only an effective root whose engine keeps its
// sandbox is refused.
std::optional<QString> refusal(bool effectiveRoot, bool sandboxDisabled);

// The same for this process, from its effective user and the engine's own variables: the sandbox
// is off when QTWEBENGINE_DISABLE_SANDBOX is set (the engine does not look at its value) or its
// flags variable asks for --no-sandbox.
std::optional<QString> refusal();

} // namespace BrowserAvailability

} // namespace velk
