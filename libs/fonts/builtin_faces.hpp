#pragma once
// The fallback faces the program carries so that Japanese, Korean, Arabic,
// Hebrew, Thai, Georgian, Devanagari and symbol characters draw everywhere.
// On Debian they are read from the font packages' own paths.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plandrix::fonts {

struct BuiltinFace {
    std::string_view family;
    std::string_view style;
    std::vector<std::string_view> scripts;  // ISO 15924 tags
    std::string_view path;
};

std::span<const BuiltinFace> builtin_faces();

// Family, "-", style; blanks removed; Unicode lower case.
std::string builtin_face_key(const BuiltinFace& face);

// Whether an already normalised name is the key of one of the built-in faces.
bool cjk_fallback_faces(std::string_view name);

}  // namespace plandrix::fonts
