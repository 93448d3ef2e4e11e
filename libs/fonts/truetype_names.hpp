#pragma once

// The Windows TrueType file that stands for a font of an open family, for
// drawings meant for programs that know only the Windows names.
//
// Seam: the font library is not in this tree yet. Until it is, no font has a
// stand-in, which keeps every font name as stored.

#include <optional>
#include <string_view>

namespace plandrix::fonts {

inline std::optional<std::string_view> parse_style_words(std::string_view /*font_name*/) {
    return std::nullopt;
}

}  // namespace plandrix::fonts
