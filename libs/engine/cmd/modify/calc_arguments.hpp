#pragma once

// The number arguments of the quick calculator's functions: a function that
// needs k numbers takes the first k evaluated arguments, or fails with the
// message shown for the whole expression.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/vec.hpp"

namespace plandrix::engine::cmd::modify {

// One evaluated argument: a number or a point.
using CalcArgument = std::variant<double, doc::Vec2>;

// The first `count` arguments as numbers; "`name` needs more arguments" when
// one is missing, "name needs a number, not a point" for a point, whichever
// comes first. Later arguments are not looked at.
std::expected<std::vector<double>, std::string> number_arguments(std::string_view name,
                                                                 const std::vector<CalcArgument>& args,
                                                                 std::size_t count);

}  // namespace plandrix::engine::cmd::modify
