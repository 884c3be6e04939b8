#pragma once

namespace velk {

// Builds one visitor for std::visit out of several lambdas.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

} // namespace velk
