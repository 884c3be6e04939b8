/*
 * Reads the label, port and symbol name out of whichever alternative the role's variant holds, so
 * callers need not inspect the variant themselves.
 */
#include "DetectedServerRole.h"

#include <VelkSupport/Overloaded.h>

using namespace Qt::StringLiterals;

namespace velk::detect {

QString DetectedServerRole::label() const
{
    // One generic lambda serves all three alternatives, so a new one needs a QString label too.
    return std::visit([](const auto& role) { return role.label; }, value);
}

std::optional<int> DetectedServerRole::port() const
{
    if (const auto* server = std::get_if<HttpServer>(&value))
        return server->port;
    return std::nullopt;
}

QString DetectedServerRole::symbolName() const
{
    return std::visit(Overloaded{
                          [](const HttpServer&) { return u"server.rack"_s; },
                          [](const Watcher&) { return u"arrow.triangle.2.circlepath"_s; },
                          [](const LogTail&) { return u"doc.text.below.ecg"_s; },
                      },
        value);
}

} // namespace velk::detect
