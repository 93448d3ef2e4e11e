#include "doc/handle.hpp"

#include <fmt/format.h>

#include "doc/text.hpp"

namespace plandrix::doc {

std::optional<std::uint64_t> Handle::parse_hex(std::string_view text) {
    std::string_view s = text::trim(text);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        unsigned d = 0;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        if (v >> 60) return std::nullopt;  // one more digit would overflow
        v = (v << 4) | d;
    }
    return v;
}

std::string Handle::to_hex() const { return fmt::format("{:X}", value); }

std::string Handle::diagnostic() const { return fmt::format("Handle({})", value); }

}  // namespace plandrix::doc
