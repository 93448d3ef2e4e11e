#pragma once
// A text style's resolved font, and the TrueType substitute table.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "fonts/glyph_geometry.hpp"
#include "fonts/shx.hpp"

namespace plandrix::fonts {

struct Font {
    struct Stroke {};
    struct Face {
        FaceHandle handle;
    };
    struct Shx {
        std::shared_ptr<const ShxFontSet> set;
    };
    std::variant<Stroke, Face, Shx> kind;

    bool is_stroke() const { return std::holds_alternative<Stroke>(kind); }
    const FaceHandle* face() const {
        const auto* f = std::get_if<Face>(&kind);
        return f ? &f->handle : nullptr;
    }
    const ShxFontSet* shx() const {
        const auto* s = std::get_if<Shx>(&kind);
        return s ? s->set.get() : nullptr;
    }

    // Advance width of a text in an SHX font set, never below 0.
    static double advance_width(const ShxFontSet& set, std::string_view text, double height, double width_factor);
};

// Never fails: the built-in stroke font when nothing else is found.
Font resolve_font(std::string_view font_name, std::string_view big_font_name, bool vertical);

struct TrueTypeSubstitute {
    std::string_view family_key;
    std::string_view files[4];  // regular, bold, italic, bold italic
};

struct SubstituteMatch {
    const TrueTypeSubstitute* entry;
    std::string style_suffix;
};

std::optional<SubstituteMatch> truetype_substitute(std::string_view font_name);
// The Windows file that stands in for the named face, chosen by its style words.
std::optional<std::string_view> parse_style_words(std::string_view font_name);

}  // namespace plandrix::fonts
