#include "render/dim/measurement_text.hpp"

#include <algorithm>
#include <cmath>

#include "fonts/unicode.hpp"
#include "render/dim/number_format.hpp"

namespace plandrix::render {

namespace {

// Appends as much of the piece as fits below the cap, cut back to a
// character boundary. False once the cap is reached.
bool append_capped(std::string& out, std::string_view piece) {
    if (out.size() + piece.size() <= kMaxDimensionTextBytes) {
        out += piece;
        return out.size() < kMaxDimensionTextBytes;
    }
    std::size_t n = kMaxDimensionTextBytes - out.size();
    while (n > 0 && (static_cast<unsigned char>(piece[n]) & 0xC0) == 0x80) --n;
    out.append(piece.substr(0, n));
    return false;
}

dim::NumberFormat number_format(const doc::DimStyle& s, std::uint8_t unit, std::uint8_t decimals,
                                std::uint8_t zero_suppression, double round, std::uint8_t fraction) {
    dim::NumberFormat f;
    f.separator = s.decimal_separator;
    f.round = round;
    f.unit = unit;
    f.decimals = decimals;
    f.zero_suppression = zero_suppression;
    f.fraction = fraction;
    return f;
}

std::string coded(double value, const dim::NumberFormat& f) { return dim::format_linear(value, f).coded; }

}  // namespace

std::string replace_measurement_marker(std::string_view templ, std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t marker = templ.find("<>", pos);
        if (marker == std::string_view::npos) {
            append_capped(out, templ.substr(pos));
            return out;
        }
        if (!append_capped(out, templ.substr(pos, marker - pos)) || !append_capped(out, text)) return out;
        pos = marker + 2;
    }
}

std::string apply_post(std::string_view post, std::string_view text) {
    if (post.find("<>") != std::string_view::npos) return replace_measurement_marker(post, text);
    std::string out;
    if (append_capped(out, text)) append_capped(out, post);
    return out;
}

std::string signed_deviation(std::string_view text, char sign) {
    if (text.find_first_not_of(",.0") == std::string_view::npos) return std::string(text);
    // A negative value keeps its own sign: "+-0.05" would read as neither.
    if (text.starts_with('-')) return std::string(text);
    return std::string(1, sign) + std::string(text);
}

std::string inspection_text(const doc::Dimension& dimension, std::string_view text) {
    if (!dimension.marks.inspect) return std::string(text);
    std::string out;
    for (std::string_view part : {std::string_view(dimension.marks.inspect->label), text,
                                  std::string_view(dimension.marks.inspect->rate)}) {
        if (part.empty()) continue;
        if (!out.empty()) out += "  ";
        out += part;
    }
    return out;
}

std::string apply_text_override(std::string_view user_text, std::string_view measured) {
    if (user_text.empty()) return std::string(measured);
    if (fonts::trim(user_text).empty()) return {};
    return replace_measurement_marker(user_text, measured);
}

std::string measurement_text(double measurement, const doc::Dimension& dimension, const doc::DimStyle& s,
                             std::string_view prefix) {
    const double x = measurement * s.linear_factor;
    const double h = std::isfinite(s.tol_scale) && s.tol_scale > 0.0 ? s.tol_scale / 0.7 : 1.0 / 0.7;
    const std::string height = dim::format_decimal(h, 4, 8, ".") + "x";

    const dim::NumberFormat main =
        number_format(s, s.linear_unit, s.decimals, s.zero_suppression, s.round, s.fraction_format);
    std::string text;
    if (s.limits) {
        text = "{\\H" + height + ";\\S" + coded(x + s.tol_plus, main) + "^" + coded(x - s.tol_minus, main) + ";}";
    } else {
        text = std::string(prefix) + coded(x, main);
    }
    text = apply_post(s.post, text);

    if (s.tolerance && !s.limits) {
        const dim::NumberFormat tol =
            number_format(s, s.linear_unit, s.tol_decimals, s.tol_zero_suppression, 0.0, s.fraction_format);
        const std::size_t marker = s.post.find("<>");
        const std::string suffix = marker == std::string::npos ? s.post : s.post.substr(marker + 2);
        if (std::abs(s.tol_plus - s.tol_minus) < 1e-12) {
            text += "%%p" + coded(s.tol_plus, tol) + suffix;
        } else {
            const std::string upper = signed_deviation(coded(s.tol_plus, tol), '+');
            std::string lower;
            if (s.tol_minus < 0.0) {
                std::string v = coded(s.tol_minus, tol);
                v.erase(0, v.find_first_not_of('-'));
                lower = "+" + v;
            } else {
                lower = signed_deviation(coded(s.tol_minus, tol), '-');
            }
            const std::string align =
                s.tol_just == 1 ? std::string() : "\\A" + std::to_string(std::min<int>(s.tol_just, 2)) + ";";
            text += "{\\H" + height + ";" + align + "\\S" + upper + "^" + lower + ";}";
        }
    }

    if (s.alt) {
        const std::uint8_t unit = s.alt_unit >= 1 && s.alt_unit <= 5 ? s.alt_unit
                                  : s.alt_unit == 6                  ? 4
                                  : s.alt_unit == 7                  ? 5
                                                                     : 2;
        const std::uint8_t fraction = s.alt_unit == 6 || s.alt_unit == 7 ? 2 : s.fraction_format;
        const dim::NumberFormat alt =
            number_format(s, unit, s.alt_decimals, s.alt_zero_suppression, s.alt_round, fraction);
        text += " [" + apply_post(s.alt_post, coded(x * s.alt_factor, alt)) + "]";
    }

    return inspection_text(dimension, apply_text_override(dimension.text, text));
}

}  // namespace plandrix::render
