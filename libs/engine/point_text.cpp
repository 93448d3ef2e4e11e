#include "engine/point_text.hpp"

#include <cmath>
#include <string>

#include "doc/text.hpp"

namespace plandrix::engine {

namespace text = doc::text;

namespace {

// Drops one leading "*" and the white space after it.
std::string_view drop_star(std::string_view s) {
    if (s.starts_with('*')) return text::trim(s.substr(1));
    return s;
}

}  // namespace

std::optional<doc::Vec2> parse_point_text(std::string_view input, doc::Vec2 base,
                                          const units::AngleSettings& angles) {
    std::string_view s = text::trim(input);
    if (s.empty()) return std::nullopt;
    s = drop_star(s);
    bool relative = false;
    if (s.starts_with('#')) {
        s = text::trim(s.substr(1));
    } else if (s.starts_with('@')) {
        relative = true;
        s = drop_star(text::trim(s.substr(1)));
        if (s.empty()) return base;
    }

    doc::Vec2 p;
    if (auto lt = s.find('<'); lt != std::string_view::npos) {
        auto distance = units::parse_distance(s.substr(0, lt));
        std::string_view angle_text = s.substr(lt + 1);
        // "<<" and "<<<" are angle overrides: the angle reader sees them whole.
        std::string with_override;
        if (angle_text.starts_with('<')) {
            with_override = "<" + std::string(angle_text);
            angle_text = with_override;
        }
        auto angle = units::read_angle_text(angles, angle_text);
        if (!distance || !angle) return std::nullopt;
        p = {*distance * std::cos(*angle), *distance * std::sin(*angle)};
    } else {
        std::optional<double> coords[3];
        std::size_t count = 0;
        for (std::size_t start = 0;;) {
            std::size_t comma = s.find(',', start);
            if (count == 3) return std::nullopt;
            coords[count] = units::parse_distance(s.substr(start, comma == std::string_view::npos ? s.npos : comma - start));
            if (!coords[count++]) return std::nullopt;
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        if (count < 2) return std::nullopt;
        p = {*coords[0], *coords[1]};
    }
    if (relative) p = p + base;
    if (!p.is_finite()) return std::nullopt;
    return p;
}

std::optional<RelativePolar> parse_relative_polar(std::string_view input, std::int64_t aunits) {
    std::string_view s = text::trim(input);
    if (!s.starts_with('@')) return std::nullopt;
    std::size_t lt = s.find('<', 1);
    if (lt == std::string_view::npos) return std::nullopt;
    auto distance = text::parse_f64(text::trim(s.substr(1, lt - 1)));
    auto angle = units::parse_angle(text::trim(s.substr(lt + 1)), aunits);
    if (!distance || !angle || !std::isfinite(*distance) || !std::isfinite(angle->radians)) return std::nullopt;
    return RelativePolar{*distance, angle->radians};
}

}  // namespace plandrix::engine
