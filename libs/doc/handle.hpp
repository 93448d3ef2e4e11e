#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plandrix::doc {

// The identity of an object within its document.
struct Handle {
    std::uint64_t value = 0;

    friend constexpr auto operator<=>(const Handle&, const Handle&) = default;

    // Trimmed text of ASCII hexadecimal digits only (no sign, no prefix, no
    // inner blanks); leading zeros are fine; a value beyond 64 bits is none.
    static std::optional<std::uint64_t> parse_hex(std::string_view text);

    // Upper-case hexadecimal without leading zeros ("1F"; zero is "0"): the
    // form of command arguments, results and messages.
    std::string to_hex() const;
    // The diagnostic form "Handle(42)".
    std::string diagnostic() const;
};

}  // namespace plandrix::doc

template <>
struct std::hash<plandrix::doc::Handle> {
    std::size_t operator()(const plandrix::doc::Handle& h) const noexcept {
        return std::hash<std::uint64_t>{}(h.value);
    }
};
