#include "doc/mline_geometry.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>

#include "geom/angle.hpp"

namespace plandrix::doc {

namespace {

constexpr std::size_t kMaxElements = 16;
constexpr double kMinCapAngle = 0.17453292519943295;  // 10°
constexpr double kMaxCapAngle = 2.9670597283903604;   // 170°

// A key whose integer order is the IEEE total order of the doubles
// (-NaN < -inf < … < -0 < +0 < … < +inf < NaN).
std::int64_t total_order_key(double v) {
    auto bits = std::bit_cast<std::int64_t>(v);
    bits ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
    return bits;
}

double sanitized_cap_angle(double angle) {
    if (!std::isfinite(angle)) return std::numbers::pi / 2.0;
    return std::clamp(angle, kMinCapAngle, kMaxCapAngle);
}

bool is_zero(Vec2 v) { return v.x == 0.0 && v.y == 0.0; }
Vec2 left_normal(Vec2 v) { return {-v.y, v.x}; }

// The vertex count of the multiline and the number of its segments.
std::size_t segment_count(const MLine& mline) {
    const std::size_t n = mline.vertices.size();
    if (n < 2) return 0;
    return mline.closed ? n : n - 1;
}

// Cap miter: the direction turned counter-clockwise by the cap angle and
// divided by its sine, so that the element offsets measured along it land on
// the lines parallel to d; the plain normal when the angle is (nearly) flat.
Vec2 cap_miter(Vec2 d, double angle) {
    const double s = std::sin(angle);
    if (std::abs(s) < 1e-6) return left_normal(d);
    return d * (std::cos(angle) / s) + left_normal(d);
}

// Joint miter between the incoming direction h and the outgoing m.
Vec2 joint_miter(Vec2 h, Vec2 m) {
    const Vec2 u = h + m;
    const double len = u.length();
    if (!(len > 1e-9)) return left_normal(h);  // the line turns back on itself
    const Vec2 b = left_normal(u) * (1.0 / len);
    return b * (1.0 / std::max(h.cross(b), 0.05));
}

// Element indices by their offset, highest first; equal offsets keep their
// order.
std::vector<std::size_t> by_offset_descending(const std::vector<double>& offsets) {
    std::vector<std::size_t> order(offsets.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&offsets](std::size_t x, std::size_t y) {
        return total_order_key(offsets[y]) < total_order_key(offsets[x]);
    });
    return order;
}

// The visible runs of element e along one segment from A to B, with the
// cuts that the segment's start vertex holds for that element taken out.
void append_element_spans(std::vector<MLineSpan>& out, Vec2 a, Vec2 b, std::size_t e,
                          const std::vector<MLineCut>& cuts) {
    const double len = (b - a).length();
    if (!(len > 1e-12)) return;

    struct Interval {
        double lo, hi;
    };
    std::vector<Interval> gaps;
    for (const MLineCut& cut : cuts) {
        if (cut.element != e || !std::isfinite(cut.start) || !std::isfinite(cut.end)) continue;
        const double lo = std::max(std::min(cut.start, cut.end), 0.0);
        const double hi = std::min(std::max(cut.start, cut.end), len);
        if (lo < hi) gaps.push_back({lo, hi});
    }
    std::stable_sort(gaps.begin(), gaps.end(), [](const Interval& x, const Interval& y) {
        return total_order_key(x.lo) < total_order_key(y.lo);
    });

    const Vec2 w = (b - a) * (1.0 / len);
    const auto emit = [&](double t0, double t1) { out.push_back({a + w * t0, e, a + w * t1}); };
    double covered = 0.0;
    for (const Interval& gap : gaps) {
        if (gap.lo > covered + 1e-12) emit(covered, gap.lo);
        covered = std::max(covered, gap.hi);
    }
    if (len > covered + 1e-12) emit(covered, len);
}

geom::Segment line_segment(Vec2 p, Vec2 q) { return geom::Segment{geom::Segment::Line{p, q}}; }

}  // namespace

MLine make_mline(const MLineStyle& style, std::span<const Vec2> points, bool closed,
                 MLineJustification justification, double scale) {
    MLine m;
    m.style = style.name;
    m.def = style;
    m.scale = scale;
    m.justification = justification;
    m.closed = closed;
    m.vertices.reserve(points.size());
    for (const Vec2& p : points) m.vertices.push_back(MLineVertex{Vec3{p.x, p.y, 0.0}, {}});
    return m;
}

MLineStyle sanitized(const MLineStyle& style) {
    MLineStyle out = style;
    out.elements.clear();
    for (const MLineElement& element : style.elements) {
        if (!std::isfinite(element.offset) || std::abs(element.offset) >= 1e12) continue;
        if (out.elements.size() == kMaxElements) break;
        out.elements.push_back(element);
    }
    if (out.elements.empty()) out.elements.push_back(MLineElement{0.0, Color::by_layer(), "ByLayer"});
    std::stable_sort(out.elements.begin(), out.elements.end(), [](const MLineElement& x, const MLineElement& y) {
        return total_order_key(y.offset) < total_order_key(x.offset);
    });
    out.start_caps.angle = sanitized_cap_angle(style.start_caps.angle);
    out.end_caps.angle = sanitized_cap_angle(style.end_caps.angle);
    return out;
}

std::vector<Vec2> segment_directions(const MLine& mline) {
    const std::size_t n = mline.vertices.size();
    const std::size_t count = segment_count(mline);
    std::vector<Vec2> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Vec2 v = mline.vertices[(i + 1) % n].p.xy() - mline.vertices[i].p.xy();
        const double len = v.length();
        out.push_back(len > 1e-9 ? v * (1.0 / len) : Vec2{});
    }
    return out;
}

std::vector<Vec2> miters(const MLine& mline) {
    const std::size_t n = mline.vertices.size();
    const std::vector<Vec2> dirs = segment_directions(mline);
    const std::size_t segs = dirs.size();
    if (segs == 0) return std::vector<Vec2>(n, Vec2{0.0, 1.0});

    // Zero-length segments borrow the direction of the nearest real one:
    // after(i) searches forward from segment i, before(i) backward, both
    // wrapping around.
    std::vector<Vec2> after(segs, Vec2{1.0, 0.0});
    std::vector<Vec2> before(segs, Vec2{1.0, 0.0});
    if (std::any_of(dirs.begin(), dirs.end(), [](Vec2 d) { return !is_zero(d); })) {
        for (std::size_t i = 0; i < segs; ++i) {
            for (std::size_t k = 0; k < segs; ++k) {
                const Vec2 d = dirs[(i + k) % segs];
                if (!is_zero(d)) {
                    after[i] = d;
                    break;
                }
            }
            for (std::size_t k = 0; k < segs; ++k) {
                const Vec2 d = dirs[(i + segs - k) % segs];
                if (!is_zero(d)) {
                    before[i] = d;
                    break;
                }
            }
        }
    }

    std::vector<Vec2> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!mline.closed && i == 0) {
            out.push_back(cap_miter(after[0], mline.def.start_caps.angle));
        } else if (!mline.closed && i == n - 1) {
            out.push_back(cap_miter(before[segs - 1], std::numbers::pi - mline.def.end_caps.angle));
        } else {
            out.push_back(joint_miter(before[(i + segs - 1) % segs], after[i % segs]));
        }
    }
    return out;
}

std::vector<double> element_offsets(const MLine& mline) {
    const std::vector<MLineElement>& elements = mline.def.elements;
    double reference = 0.0;
    if (mline.justification == MLineJustification::Top) {
        reference = -1e12;
        for (const MLineElement& e : elements)
            if (!std::isnan(e.offset)) reference = std::max(reference, e.offset);
    } else if (mline.justification == MLineJustification::Bottom) {
        reference = 1e12;
        for (const MLineElement& e : elements)
            if (!std::isnan(e.offset)) reference = std::min(reference, e.offset);
    }
    const double k = std::isfinite(mline.scale) ? mline.scale : 1.0;
    std::vector<double> out;
    out.reserve(elements.size());
    for (const MLineElement& e : elements) out.push_back((e.offset - reference) * k);
    return out;
}

MLineGeometry mline_geometry(const MLine& mline) {
    MLineGeometry g;
    const std::size_t n = mline.vertices.size();
    if (n < 2) return g;
    for (const MLineVertex& v : mline.vertices)
        if (!v.p.xy().is_finite()) return g;

    const std::vector<Vec2> miter = miters(mline);
    const std::vector<double> offset = element_offsets(mline);
    const std::size_t count = offset.size();
    const auto at = [&](std::size_t vertex, std::size_t element) {
        return mline.vertices[vertex].p.xy() + miter[vertex] * offset[element];
    };

    const std::size_t segs = segment_count(mline);
    for (std::size_t i = 0; i < segs; ++i) {
        const std::size_t j = (i + 1) % n;
        for (std::size_t e = 0; e < count; ++e)
            append_element_spans(g.spans, at(i, e), at(j, e), e, mline.vertices[i].cuts);
    }
    if (count == 0) return g;

    // Ordered by the offsets as drawn, so that a mirrored (negative) scale
    // still pairs the caps' arcs outward.
    const std::vector<std::size_t> order = by_offset_descending(offset);
    const std::size_t top = order.front();
    const std::size_t bottom = order.back();

    const auto cap = [&](std::size_t v, const MLineCaps& caps, bool at_start) {
        if (caps.line && count >= 2) g.segments.push_back(line_segment(at(v, top), at(v, bottom)));
        for (std::size_t k = 0; k < count / 2; ++k) {
            if (!(k == 0 ? caps.outer_arc : caps.inner_arcs)) continue;
            const Vec2 p = at(v, order[k]);
            const Vec2 q = at(v, order[count - 1 - k]);
            const double radius = (p - q).length() / 2.0;
            if (!(radius > 1e-12)) continue;
            const Vec2 c = geom::midpoint(p, q);
            const double ap = geom::direction_angle(p.x - c.x, p.y - c.y);
            const double aq = geom::direction_angle(q.x - c.x, q.y - c.y);
            // From the higher element round to the lower at the start, and
            // back at the end: either way the arc bulges away from the line.
            g.segments.push_back(at_start ? geom::Segment{geom::Segment::Arc{true, c, radius, ap, aq}}
                                          : geom::Segment{geom::Segment::Arc{false, c, radius, aq, ap}});
        }
    };
    if (!mline.closed) {
        if (!mline.no_start_caps) cap(0, mline.def.start_caps, true);
        if (!mline.no_end_caps) cap(n - 1, mline.def.end_caps, false);
    }

    if (mline.def.joints && count >= 2) {
        const std::size_t first = mline.closed ? 0 : 1;
        const std::size_t last = mline.closed ? n : n - 1;
        for (std::size_t v = first; v < last; ++v) g.segments.push_back(line_segment(at(v, top), at(v, bottom)));
    }

    if (mline.def.fill) {
        std::vector<Vec2> top_line, bottom_line;
        top_line.reserve(n);
        bottom_line.reserve(n);
        for (std::size_t v = 0; v < n; ++v) {
            top_line.push_back(at(v, top));
            bottom_line.push_back(at(v, bottom));
        }
        if (mline.closed) {
            g.fill.push_back(std::move(top_line));
            g.fill.push_back(std::move(bottom_line));
        } else {
            top_line.insert(top_line.end(), bottom_line.rbegin(), bottom_line.rend());
            g.fill.push_back(std::move(top_line));
        }
    }
    return g;
}

}  // namespace plandrix::doc
