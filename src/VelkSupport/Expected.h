#pragma once

#include <tl/expected.hpp>

namespace velk {

// Switching to std::expected under C++23 only changes these two lines.
template <class T, class E>
using Expected = tl::expected<T, E>;

template <class E>
auto unexpected(E error)
{
    return tl::make_unexpected(std::move(error));
}

} // namespace velk
