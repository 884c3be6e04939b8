#pragma once

namespace velk {

// Builds one visitor for std::visit out of several lambdas.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

// Aggregate deduction is C++20 but clang 14 does not implement it.
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace velk
