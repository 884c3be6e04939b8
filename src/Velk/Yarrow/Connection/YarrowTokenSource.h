#pragma once

#include <QString>

#include <optional>

namespace velk {

// Where the Yarrow credentials come from, in order of precedence: the service's command-line login
// file, a token the user pasted into the settings, or nowhere. The token itself is not part of it.
struct YarrowTokenSource {
    enum class Kind { cliLogin, pastedToken, none };

    Kind kind = Kind::none;
    // cliLogin only: the login file's API base as written there, when it has one.
    std::optional<QString> apiBase;

    static YarrowTokenSource cliLogin(std::optional<QString> apiBase) { return {Kind::cliLogin, std::move(apiBase)}; }
    static YarrowTokenSource pastedToken() { return {Kind::pastedToken, std::nullopt}; }
    static YarrowTokenSource none() { return {}; }

    friend bool operator==(const YarrowTokenSource&, const YarrowTokenSource&) = default;
};

} // namespace velk
