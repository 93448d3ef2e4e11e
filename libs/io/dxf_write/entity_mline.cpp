// MLINE records: the style reference and, per vertex, the segment and miter
// directions and every element's visible stretches along the segment.

#include <algorithm>
#include <cmath>

#include "doc/mline_geometry.hpp"
#include "io/dxf_write/entity_kinds.hpp"
#include "io/dxf_write/entity_writer.hpp"

namespace plandrix::io::dxf_write {

namespace {

std::string first_chars(std::string_view s, std::size_t limit) {
    std::size_t i = 0, n = 0;
    while (i < s.size() && n < limit) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++n;
    }
    return std::string(s.substr(0, i));
}

// The parameters of one element at one vertex: the offset along the miter,
// then the visible stretches of the segment relative to the first.
std::vector<double> element_parameters(const doc::MLineVertex& vertex, std::size_t element, double p0,
                                       double length, bool has_segment) {
    if (!has_segment) return {p0, 0.0};
    std::vector<std::pair<double, double>> cuts;
    for (const auto& c : vertex.cuts) {
        if (c.element != element || !std::isfinite(c.start) || !std::isfinite(c.end)) continue;
        const double lo = std::max(std::min(c.start, c.end), 0.0);
        const double hi = std::min(std::max(c.start, c.end), length);
        if (lo < hi) cuts.emplace_back(lo, hi);
    }
    std::stable_sort(cuts.begin(), cuts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<double, double>> spans;
    double cursor = 0.0;
    for (const auto& [lo, hi] : cuts) {
        if (lo > cursor + 1e-12) spans.emplace_back(cursor, lo);
        cursor = std::max(cursor, hi);
    }
    if (length > cursor + 1e-12) spans.emplace_back(cursor, length);
    if (spans.empty()) return {p0, length};
    const double s0 = spans.front().first;
    std::vector<double> params{p0, s0};
    for (std::size_t k = 0; k < spans.size(); ++k) {
        if (k > 0) params.push_back(spans[k].first - s0);
        if (!(k + 1 == spans.size() && std::fabs(spans[k].second - length) <= 1e-9))
            params.push_back(spans[k].second - s0);
    }
    return params;
}

}  // namespace

std::vector<dxf::Group> mline_groups(const doc::MLine& k, const std::string& style_handle) {
    std::vector<dxf::Group> g;
    auto real = [&](std::int32_t code, double v) { g.emplace_back(code, dxf::Value::real(sanitised(v))); };
    auto integer = [&](std::int32_t code, std::int64_t v) { g.emplace_back(code, dxf::Value::integer(v)); };
    auto point = [&](std::int32_t code, double x, double y, double z) {
        real(code, x);
        real(code + 10, y);
        real(code + 20, z);
    };
    const std::size_t n = k.vertices.size();
    const std::size_t w = n < 2 ? 0 : (k.closed ? n : n - 1);
    const std::vector<doc::Vec2> dirs = doc::segment_directions(k);
    const std::vector<doc::Vec2> miters = doc::miters(k);
    const std::vector<double> offsets = doc::element_offsets(k);
    const std::size_t elements = k.def.elements.size();

    g.emplace_back(2, dxf::Value::text(first_chars(k.style, 32)));
    g.emplace_back(340, dxf::Value::text(style_handle));
    real(40, k.scale);
    integer(70, static_cast<std::int64_t>(k.justification));
    integer(71, (n > 0 ? 1 : 0) + (k.closed ? 2 : 0) + (k.no_start_caps ? 4 : 0) + (k.no_end_caps ? 8 : 0));
    integer(72, static_cast<std::int64_t>(n));
    integer(73, static_cast<std::int64_t>(elements));
    if (n > 0) point(10, k.vertices[0].p.x, k.vertices[0].p.y, k.vertices[0].p.z);
    else point(10, 0, 0, 0);
    point(210, 0, 0, 1);

    auto miter = [&](std::size_t i) { return i < miters.size() ? miters[i] : doc::Vec2{0.0, 1.0}; };
    for (std::size_t i = 0; i < n; ++i) {
        const doc::Vec3& p = k.vertices[i].p;
        point(11, p.x, p.y, p.z);
        const std::size_t di = w == 0 ? 0 : std::min(i, w - 1);
        const doc::Vec2 d = di < dirs.size() ? dirs[di] : doc::Vec2{1.0, 0.0};
        point(12, d.x, d.y, 0.0);
        const doc::Vec2 m = miter(i);
        const double ml = std::hypot(m.x, m.y);
        if (ml > 1e-9) point(13, m.x / ml, m.y / ml, 0.0);
        else point(13, 0.0, 0.0, 0.0);

        const std::size_t j = n < 2 ? 0 : (i + 1) % n;
        const bool has_segment = i < w;
        for (std::size_t e = 0; e < elements; ++e) {
            const double off = e < offsets.size() ? offsets[e] : 0.0;
            double length = 0.0;
            if (has_segment) {
                const doc::Vec2 mj = j < n ? miter(j) : doc::Vec2{0.0, 0.0};
                const doc::Vec3& pj = k.vertices[j].p;
                const double ax = p.x + m.x * off, ay = p.y + m.y * off;
                const double bx = pj.x + mj.x * off, by = pj.y + mj.y * off;
                length = std::hypot(bx - ax, by - ay);
            }
            const auto params = element_parameters(k.vertices[i], e, off * ml, length, has_segment);
            integer(74, static_cast<std::int64_t>(params.size()));
            for (double v : params) real(41, v);
            integer(75, 0);
        }
    }
    return g;
}

void write_kind(const RecordTarget& t, const doc::MLine& k) {
    t.head("MLINE", "AcDbMline");
    for (auto& g : mline_groups(k, mline_style_handle(t.plan, k.style))) t.w.groups.push_back(std::move(g));
}

}  // namespace plandrix::io::dxf_write
