#include "doc/fcf_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/document.hpp"
#include "doc/fcf_text.hpp"
#include "doc/text.hpp"

namespace plandrix::doc {

namespace {

bool positive_finite(double v) { return v > 0.0 && std::isfinite(v); }

}  // namespace

DimTextMetrics dim_text_metrics(std::string_view style_name, const Document& doc) {
    static const DimStyle kStandard = DimStyle::standard();
    const DimStyle* found = doc.dim_style(style_name);
    const DimStyle& style = found ? *found : kStandard;
    const double drawing_scale = doc.header.get_f64("DIMSCALE", 1.0);
    const double s = positive_finite(style.scale) ? style.scale : positive_finite(drawing_scale) ? drawing_scale : 1.0;

    const TextStyle* text_style = doc.text_style(style.text_style);
    double height = text_style && text_style->height > 0.0 ? text_style->height : style.text_height * s;
    if (!positive_finite(height)) height = 0.18;
    return {height, s * style.text_gap};
}

namespace {

using Prim = ShapePrimitive;

Prim line(Vec2 a, Vec2 b) { return Prim{Prim::Polyline{{a, b}}}; }
Prim circle(double r, Vec2 c) { return Prim{Prim::Circle{r, c}}; }
Prim arc(double r, Vec2 c, double start, double end) { return Prim{Prim::Arc{r, start, end, c}}; }
Prim polyline(std::vector<Vec2> points) { return Prim{Prim::Polyline{std::move(points)}}; }

Prim arrowhead(Vec2 tip, Vec2 d) {
    const double len = d.length();
    const Vec2 u = len > 1e-9 ? d * (1.0 / len) : Vec2{};
    const Vec2 n{-u.y, u.x};
    const Vec2 base = tip - u * 0.3;
    return Prim{Prim::SolidTriangle{tip, base + n * 0.1, base - n * 0.1}};
}

Vec2 rotated(Vec2 p, double r) {
    const double c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

bool is_blank_cell(const FcfCell& cell) {
    for (const FcfPiece& p : cell) {
        if (std::holds_alternative<FcfPiece::Symbol>(p.value)) return false;
        if (!text::trim(std::get<FcfPiece::Text>(p.value).text).empty()) return false;
    }
    return true;
}

}  // namespace

ShapePrimitive ShapePrimitive::transform(double scale, Vec2 offset, double rotation, Vec2 base) const {
    auto map = [&](Vec2 p) { return base + rotated(offset + p * scale, rotation); };
    return std::visit(
        [&](const auto& v) -> ShapePrimitive {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Polyline>) {
                Polyline out;
                for (const Vec2 p : v.points) out.points.push_back(map(p));
                return {out};
            } else if constexpr (std::is_same_v<T, Circle>) {
                return {Circle{v.radius * scale, map(v.center)}};
            } else if constexpr (std::is_same_v<T, Arc>) {
                return {Arc{v.radius * scale, v.start + rotation, v.end + rotation, map(v.center)}};
            } else {
                return {SolidTriangle{map(v.a), map(v.b), map(v.c)}};
            }
        },
        value);
}

std::vector<ShapePrimitive> tolerance_symbol_geometry(std::uint8_t code) {
    constexpr double kPi = std::numbers::pi;
    const Vec2 mid{0.5, 0.5};
    switch (code) {
        case 1: return {circle(0.45, mid), circle(0.25, mid)};
        case 2: return {line({0, 0.5}, {1, 0.5}), line({0.2, 0.2}, {0.8, 0.2}), line({0.2, 0.8}, {0.8, 0.8})};
        case 3: return {line({0.1, 0.05}, {0.5, 0.95}), line({0.5, 0.05}, {0.9, 0.95})};
        case 4: return {line({0.05, 0.05}, {0.95, 0.05}), line({0.5, 0.05}, {0.5, 0.95})};
        case 5: return {polyline({{0.95, 0.05}, {0.05, 0.05}, {0.85, 0.75}})};
        case 6:
            return {circle(0.3, mid),
                    line({0.01679853301865533, 0.17363158500388481}, {0.4394167947593548, 1.0799393720405348}),
                    line({0.5605832052406452, -0.0799393720405348}, {0.9832014669813447, 0.8263684149961151})};
        case 7: return {polyline({{0, 0.25}, {0.7, 0.25}, {1, 0.75}, {0.3, 0.75}, {0, 0.25}})};
        case 8: return {circle(0.45, mid)};
        case 9: return {line({0, 0.5}, {1, 0.5})};
        case 10: return {arc(0.45, {0.5, 0.2}, 0.0, kPi), line({0.05, 0.2}, {0.95, 0.2})};
        case 11: return {arc(0.45, {0.5, 0.2}, 0.0, kPi)};
        case 12: return {line({0.2, 0.05}, {0.7, 0.95}), arrowhead({0.7, 0.95}, {0.5, 0.9})};
        case 13:
            return {line({0.05, 0.05}, {0.5, 0.05}), line({0.05, 0.05}, {0.45, 0.95}), line({0.5, 0.05}, {0.9, 0.95}),
                    arrowhead({0.45, 0.95}, {0.4, 0.9}), arrowhead({0.9, 0.95}, {0.4, 0.9})};
        case 14: return {circle(0.35, mid), line({0.1, 0}, {0.9, 1})};
        case 15: return {circle(0.5, mid), polyline({{0.3, 0.25}, {0.3, 0.75}, {0.5, 0.45}, {0.7, 0.75}, {0.7, 0.25}})};
        case 16: return {circle(0.5, mid), polyline({{0.38, 0.75}, {0.38, 0.25}, {0.65, 0.25}})};
        case 17:
            return {circle(0.5, mid), arc(0.125, {0.5, 0.625}, 0.3490658503988659, 4.71238898038469),
                    arc(0.125, {0.5, 0.375}, 3.490658503988659, 1.5707963267948966)};
        case 18:
            return {circle(0.5, mid), polyline({{0.5, 0.5}, {0.38, 0.5}, {0.38, 0.75}, {0.5, 0.75}}),
                    arc(0.125, {0.5, 0.625}, -1.5707963267948966, 1.5707963267948966),
                    line({0.38, 0.5}, {0.38, 0.25})};
        default: return {circle(0.3, mid), line({0, 0.5}, {1, 0.5}), line({0.5, 0}, {0.5, 1})};
    }
}

FcfGeometry fcf_geometry(std::string_view text_in, Vec2 insert, double rotation, double height, double gap,
                         const TextWidthFn& width) {
    const double h = positive_finite(height) ? std::min(height, 1e12) : 0.18;
    const double pad = std::isfinite(gap) ? std::clamp(std::abs(gap), h / 4.0, 2.0 * h) : h / 2.0;
    const double r = std::isfinite(rotation) ? rotation : 0.0;
    const Vec2 origin = insert.is_finite() ? insert : Vec2{};
    auto at = [&](double u, double v) { return origin + rotated(Vec2{u, v}, r); };

    FcfRows rows = parse_fcf_text(text_in);
    for (FcfRowCells& row : rows) std::erase_if(row, is_blank_cell);
    std::erase_if(rows, [](const FcfRowCells& row) { return row.empty(); });

    FcfGeometry out;
    if (rows.empty()) {
        out.bounds.add(origin);
        return out;
    }
    auto piece_width = [&](const FcfPiece& p) {
        if (std::holds_alternative<FcfPiece::Symbol>(p.value)) return h;
        const double w = width ? width(std::get<FcfPiece::Text>(p.value).text, h) : 0.0;
        return std::isfinite(w) ? std::clamp(w, 0.0, 4096.0 * h) : 0.0;
    };
    auto frame_line = [&](double u0, double v0, double u1, double v1) {
        out.lines.push_back(line(at(u0, v0), at(u1, v1)));
    };

    double previous_width = 0.0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double top = h - 2.0 * h * static_cast<double>(i);
        const double bottom = top - 2.0 * h;
        const double middle = top - h;
        double u = 0.0;
        for (const FcfCell& cell : rows[i]) {
            double w = 0.0;
            for (std::size_t k = 0; k < cell.size(); ++k) w += piece_width(cell[k]) + (k ? h / 4.0 : 0.0);
            frame_line(u, top, u, bottom);
            const double cw = std::max(w + 2.0 * pad, 2.0 * h);
            double p = u + (cw - w) / 2.0;
            for (const FcfPiece& piece : cell) {
                const double pw = piece_width(piece);
                if (const auto* s = std::get_if<FcfPiece::Symbol>(&piece.value)) {
                    for (const ShapePrimitive& prim : tolerance_symbol_geometry(static_cast<std::uint8_t>(s->symbol)))
                        out.symbols.push_back(prim.transform(h, Vec2{p, middle - h / 2.0}, r, origin));
                } else {
                    out.texts.push_back(
                        FcfText{std::get<FcfPiece::Text>(piece.value).text, at(p, middle - h / 2.0), h, r});
                }
                p += pw + h / 4.0;
            }
            u += cw;
        }
        const double row_width = u;
        frame_line(row_width, top, row_width, bottom);
        if (i == 0)
            frame_line(0.0, top, row_width, top);
        else if (row_width > previous_width)
            frame_line(previous_width, top, row_width, top);
        frame_line(0.0, bottom, row_width, bottom);
        for (const Vec2 corner : {at(0.0, top), at(row_width, bottom), at(0.0, bottom), at(row_width, top)})
            out.bounds.add(corner);
        previous_width = row_width;
    }
    return out;
}

}  // namespace plandrix::doc
