#include "render/hatch.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/hatch_patterns.hpp"
#include "doc/text.hpp"
#include "geom/segment.hpp"
#include "render/display_attributes.hpp"
#include "render/fill.hpp"

namespace plandrix::render {

namespace {

double effective_scale(double s) { return std::isfinite(s) && s > 1e-9 ? s : 1.0; }

bool same_contour(const Contour& a, const Contour& b) {
    const std::size_t n = a.size();
    auto near = [](Vec2 p, Vec2 q) { return std::abs(p.x - q.x) <= 1e-4 && std::abs(p.y - q.y) <= 1e-4; };
    for (std::size_t start = 0; start < n; ++start) {
        bool fwd = true, rev = true;
        for (std::size_t i = 0; i < n && (fwd || rev); ++i) {
            fwd = fwd && near(a[i], b[(start + i) % n]);
            rev = rev && near(a[i], b[(start + n - i) % n]);
        }
        if (fwd || rev) return true;
    }
    return false;
}

// Even-odd crossing test with a ray towards +x.
bool contour_contains(const Contour& c, Vec2 p) {
    bool inside = false;
    for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
        const Vec2 a = c[j], b = c[i];
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x > p.x) inside = !inside;
        }
    }
    return inside;
}

// The visible window of the settings taken back into drawing coordinates.
std::optional<Window> drawing_window(const RenderSettings& settings, const DrawContext& ctx) {
    if (!settings.window) return std::nullopt;
    const auto& m = ctx.transform;
    const double det = m[0] * m[3] - m[1] * m[2];
    if (!std::isfinite(det) || !(std::abs(det) >= 1e-300)) return std::nullopt;
    const auto& w = *settings.window;
    Window out{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (Vec2 c : {Vec2{w[0], w[1]}, Vec2{w[2], w[1]}, Vec2{w[2], w[3]}, Vec2{w[0], w[3]}}) {
        const double px = c.x - m[4], py = c.y - m[5];
        const double x = (px * m[3] - py * m[2]) / det;
        const double y = (py * m[0] - px * m[1]) / det;
        out.min_x = std::min(out.min_x, x);
        out.min_y = std::min(out.min_y, y);
        out.max_x = std::max(out.max_x, x);
        out.max_y = std::max(out.max_y, y);
    }
    return out;
}

double largest_stretch(const std::array<double, 6>& m) {
    // Largest singular value of [[m0, m2], [m1, m3]].
    const double a = m[0], b = m[2], c = m[1], d = m[3];
    const double s1 = a * a + b * b + c * c + d * d;
    const double det = a * d - b * c;
    const double disc = std::sqrt(std::max(s1 * s1 - 4.0 * det * det, 0.0));
    return std::sqrt((s1 + disc) * 0.5);
}

bool is_dense(const std::vector<doc::PatternLine>& families, double s, double v) {
    double sum = 0.0;
    for (const auto& f : families) {
        const double d = std::abs(f.delta[1]) * s;
        if (!std::isfinite(d) || d == 0.0) continue;
        if (!f.dashes.empty()) {
            double l = 0.0, ink = 0.0, gap = 0.0;
            for (double dash : f.dashes) {
                l += std::abs(dash) * s;
                if (dash >= 0.0) ink += std::max(dash * s, v);
                if (dash < 0.0) gap = std::max(gap, std::abs(dash) * s);
            }
            const double u = ink > 0.0 && l < 2.0 * v ? 1.0 : l > 0.0 ? std::min(ink / l, 1.0) : 0.0;
            if (d < v && ink > 0.0 && (u >= 1.0 || gap < v)) return true;
            sum += u * v / d;
        } else {
            if (d < v) return true;
            sum += v / d;
        }
    }
    return std::isfinite(sum) && sum >= 2.0;
}

std::uint8_t channel(double c1, double c2, double t) {
    return static_cast<std::uint8_t>(std::clamp(std::round(c1 + (c2 - c1) * t), 0.0, 255.0));
}

ResolvedColor blend(const ResolvedColor& a, const ResolvedColor& b, double t) {
    return {a.follow_background && b.follow_background, channel(a.r, b.r, t), channel(a.g, b.g, t),
            channel(a.b, b.b, t), 0};
}

enum class Ramp { Linear, Cylinder, Curved, Spherical, Hemispherical };

void draw_gradient(PrimitiveBuilder& builder, const DrawContext& ctx, const std::vector<Vec2>& tris, const doc::Gradient& g,
                   const ResolvedColor& c1, const ResolvedColor& c2) {
    std::string name = doc::text::ascii_upper(g.name);
    const bool inverted = name.starts_with("INV");
    if (inverted) name.erase(0, 3);
    const Ramp ramp = name == "CYLINDER"        ? Ramp::Cylinder
                      : name == "CURVED"        ? Ramp::Curved
                      : name == "SPHERICAL"     ? Ramp::Spherical
                      : name == "HEMISPHERICAL" ? Ramp::Hemispherical
                                                : Ramp::Linear;
    builder.fill(ctx.owner, blend(c1, c2, 0.5), tris, ctx.transform);

    const double angle = std::isfinite(g.angle) ? g.angle : 0.0;
    const double ca = std::cos(angle), sa = std::sin(angle);
    auto along = [&](Vec2 p) { return p.x * ca + p.y * sa; };
    auto across = [&](Vec2 p) { return p.y * ca - p.x * sa; };
    double amin = INFINITY, amax = -INFINITY, bmin = INFINITY, bmax = -INFINITY;
    for (Vec2 p : tris) {
        if (!p.is_finite()) continue;
        amin = std::min(amin, along(p));
        amax = std::max(amax, along(p));
        bmin = std::min(bmin, across(p));
        bmax = std::max(bmax, across(p));
    }
    const double ea = amax - amin, eb = bmax - bmin;
    if (!std::isfinite(ea) || !std::isfinite(eb) || !(ea > 1e-12 || eb > 1e-12)) return;
    const double ac = amin + ea * (g.centered ? 0.5 : 0.3);
    const double bc = ramp == Ramp::Hemispherical ? bmin : bmin + eb * (g.centered ? 0.5 : 0.7);
    const double a1 = std::max(ac - amin, 1e-12), a2 = std::max(amax - ac, 1e-12);
    const double radius = std::max({a1, a2, bc - bmin, bmax - bc, 1e-12});
    const double max_edge = std::max(ea, eb) / 64.0;

    std::array<std::vector<Vec2>, 64> bands;
    std::vector<std::array<Vec2, 3>> stack;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) stack.push_back({tris[i], tris[i + 1], tris[i + 2]});
    std::reverse(stack.begin(), stack.end());
    std::size_t handled = 0;
    while (!stack.empty()) {
        auto t = stack.back();
        stack.pop_back();
        ++handled;
        std::size_t longest = 0;
        double len = -1.0;
        for (std::size_t e = 0; e < 3; ++e) {
            const double l = (t[(e + 1) % 3] - t[e]).length();
            if (l > len) {
                len = l;
                longest = e;
            }
        }
        if (len > max_edge && handled + stack.size() + 2 <= kGradientTriangleLimit) {
            const Vec2 a = t[longest], b = t[(longest + 1) % 3], c = t[(longest + 2) % 3];
            const Vec2 m = (a + b) * 0.5;
            stack.push_back({m, b, c});
            stack.push_back({a, m, c});
            continue;
        }
        const Vec2 p = (t[0] + t[1] + t[2]) * (1.0 / 3.0);
        const double pa = along(p), pb = across(p);
        const double lin = pa < ac ? (pa - amin) * 0.5 / a1 : (pa - ac) * 0.5 / a2 + 0.5;
        double v = lin;
        switch (ramp) {
            case Ramp::Linear: break;
            case Ramp::Cylinder: v = 1.0 - std::abs(lin - 0.5) * 2.0; break;
            case Ramp::Curved: {
                const double k = 1.0 - std::clamp(lin, 0.0, 1.0);
                v = 1.0 - k * k;
                break;
            }
            default: v = 1.0 - std::hypot(pa - ac, pb - bc) / radius; break;
        }
        v = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
        if (inverted) v = 1.0 - v;
        const auto band = static_cast<std::size_t>(std::clamp(std::round(v * 63.0), 0.0, 63.0));
        bands[band].insert(bands[band].end(), t.begin(), t.end());
    }
    for (std::size_t i = 0; i < 64; ++i)
        if (!bands[i].empty()) builder.fill(ctx.owner, blend(c1, c2, static_cast<double>(i) / 63.0), bands[i], ctx.transform);
}

struct FrameEdge {
    double y_lo, y_hi;
    double x_lo, x_hi;  // x at y_lo and y_hi
};

}  // namespace

std::vector<Contour> hatch_boundary_contours(const doc::Hatch& hatch, double chord_tolerance) {
    std::vector<Contour> contours;
    std::uint64_t budget = kDuplicateContourBudget;
    for (const auto& loop : hatch.loops) {
        Contour c = geom::polyline_points(geom::Polyline{loop.vertices, true}, chord_tolerance);
        if (c.size() > 1 && c.front() == c.back()) c.pop_back();
        if (c.size() <= 2) continue;
        bool duplicate = false;
        for (const Contour& earlier : contours) {
            if (earlier.size() != c.size() || budget == 0) continue;
            const std::uint64_t cost = 2ull * c.size() * c.size();
            if (cost > budget) {
                budget = 0;
                break;
            }
            budget -= cost;
            if (same_contour(earlier, c)) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate) contours.push_back(std::move(c));
    }
    return contour_depth_filter(std::move(contours), hatch.style);
}

std::vector<Contour> contour_depth_filter(std::vector<Contour> contours, std::uint8_t style) {
    if (style != 1 && style != 2) return contours;
    double total = 0.0;
    for (const auto& c : contours) total += static_cast<double>(c.size());
    if (static_cast<double>(contours.size()) * total > kIslandStyleWorkLimit) return contours;
    const std::size_t keep_depth = style == 1 ? 1 : 0;
    std::vector<bool> keep(contours.size(), true);
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const Contour& c = contours[i];
        std::optional<Vec2> test;
        for (std::size_t k = 0; k < c.size() && !test; ++k) {
            const Vec2 a = c[k], b = c[(k + 1) % c.size()];
            const Vec2 m = (a + b) * 0.5;
            if ((b - a).length() > 1e-12 && m.is_finite()) test = m;
        }
        if (!test) continue;
        std::size_t depth = 0;
        for (std::size_t j = 0; j < contours.size(); ++j)
            if (j != i && contours[j].size() > 2 && contour_contains(contours[j], *test)) ++depth;
        keep[i] = depth <= keep_depth;
    }
    std::vector<Contour> out;
    for (std::size_t i = 0; i < contours.size(); ++i)
        if (keep[i]) out.push_back(std::move(contours[i]));
    return out;
}

std::vector<doc::PatternLine> hatch_pattern_lines(const doc::Document& document, const doc::Hatch& hatch) {
    if (!hatch.pattern_lines.empty()) {
        const std::size_t n = std::min(hatch.pattern_lines.size(), kMaxOwnPatternFamilies);
        return {hatch.pattern_lines.begin(), hatch.pattern_lines.begin() + static_cast<std::ptrdiff_t>(n)};
    }
    if (auto p = doc::builtin_hatch_pattern_for_drawing(document, hatch.pattern)) return p->lines;
    if (auto p = doc::builtin_hatch_pattern_for_drawing(document, "ANSI31")) return p->lines;
    return {};
}

SegmentList hatch_pattern_segments(const doc::Document& document, const doc::Hatch& hatch,
                                   const std::vector<Contour>& contours, double v,
                                   const std::optional<Window>& window, const std::atomic<bool>* cancel) {
    return pattern_segments(hatch_pattern_lines(document, hatch), hatch, contours, v, window, cancel);
}

SegmentList pattern_segments(const std::vector<doc::PatternLine>& families, const doc::Hatch& hatch,
                             const std::vector<Contour>& contours, double v, const std::optional<Window>& window,
                             const std::atomic<bool>* cancel) {
    SegmentList out;
    const double s = effective_scale(hatch.scale);
    const double hatch_angle = std::isfinite(hatch.angle) ? hatch.angle : 0.0;
    std::uint64_t steps = 0;
    std::vector<FrameEdge> edges;
    std::vector<const FrameEdge*> active;
    std::vector<double> xs;
    for (const auto& fam : families) {
        if (out.size() >= kMaxHatchSegments || steps >= kMaxDashSteps) return out;
        if (cancel && cancel->load(std::memory_order_relaxed)) return out;
        const double d = std::abs(fam.delta[1] * s);
        if (!(d >= 1e-9) || !std::isfinite(d)) continue;
        std::vector<double> dashes = fam.dashes;
        if (!dashes.empty() && std::all_of(dashes.begin(), dashes.end(), [](double x) { return x < 0.0; }))
            continue;
        for (double& x : dashes) x *= s;

        const double theta = fam.angle * std::numbers::pi / 180.0 + hatch_angle;
        const double ct = std::cos(theta), st = std::sin(theta);
        const double ch = std::cos(hatch_angle), sh = std::sin(hatch_angle);
        const Vec2 origin{(fam.origin[0] * ch - fam.origin[1] * sh) * s + hatch.origin.x,
                          (fam.origin[0] * sh + fam.origin[1] * ch) * s + hatch.origin.y};
        const double shift = fam.delta[0] * s;
        auto to_frame = [&](Vec2 p) {
            const Vec2 q = p - origin;
            return Vec2{q.x * ct + q.y * st, q.y * ct - q.x * st};
        };
        auto to_drawing = [&](double x, double y) {
            return Vec2{origin.x + x * ct - y * st, origin.y + x * st + y * ct};
        };

        edges.clear();
        double ymin = INFINITY, ymax = -INFINITY;
        for (const Contour& c : contours) {
            if (c.size() < 2) continue;
            Vec2 prev = to_frame(c.back());
            for (Vec2 p : c) {
                const Vec2 q = to_frame(p);
                if (q.is_finite()) {
                    ymin = std::min(ymin, q.y);
                    ymax = std::max(ymax, q.y);
                }
                if (q.is_finite() && prev.is_finite() && q.y != prev.y) {
                    const bool up = prev.y < q.y;
                    edges.push_back(up ? FrameEdge{prev.y, q.y, prev.x, q.x} : FrameEdge{q.y, prev.y, q.x, prev.x});
                }
                prev = q;
            }
        }
        if (!(ymin <= ymax)) continue;
        std::optional<std::pair<double, double>> clamp_x;
        if (window) {
            double wx0 = INFINITY, wx1 = -INFINITY, wy0 = INFINITY, wy1 = -INFINITY;
            for (Vec2 c : {Vec2{window->min_x, window->min_y}, Vec2{window->max_x, window->min_y},
                           Vec2{window->max_x, window->max_y}, Vec2{window->min_x, window->max_y}}) {
                const Vec2 q = to_frame(c);
                wx0 = std::min(wx0, q.x);
                wx1 = std::max(wx1, q.x);
                wy0 = std::min(wy0, q.y);
                wy1 = std::max(wy1, q.y);
            }
            ymin = std::max(ymin, wy0);
            ymax = std::min(ymax, wy1);
            if (!(ymin <= ymax)) continue;
            clamp_x = std::make_pair(wx0, wx1);
        }
        const double k0f = std::floor(ymin / d), k1f = std::ceil(ymax / d);
        const double limit = static_cast<double>(window ? kMaxLinesPerFamilyInWindow : kMaxLinesPerFamily);
        if (!(k1f - k0f <= limit)) continue;
        const auto k0 = static_cast<std::int64_t>(k0f), k1 = static_cast<std::int64_t>(k1f);

        double l = 0.0;
        bool any_ink = false;
        for (double x : dashes) {
            l += std::abs(x);
            any_ink = any_ink || x >= 0.0;
        }
        const bool continuous = dashes.empty() || l < 1e-12 || (v > 0.0 && l < 2.0 * v && any_ink);

        // Active-edge sweep: lines go up in y, so edges join once and leave once.
        std::sort(edges.begin(), edges.end(), [](const FrameEdge& a, const FrameEdge& b) { return a.y_lo < b.y_lo; });
        active.clear();
        std::size_t next = 0;
        for (std::int64_t k = k0; k <= k1; ++k) {
            if (cancel && cancel->load(std::memory_order_relaxed)) return out;
            const double y = static_cast<double>(k) * d;
            while (next < edges.size() && edges[next].y_lo <= y) active.push_back(&edges[next++]);
            std::erase_if(active, [&](const FrameEdge* e) { return e->y_hi <= y; });
            xs.clear();
            for (const FrameEdge* e : active)
                if (e->y_lo <= y && y < e->y_hi)
                    xs.push_back(e->x_lo + (y - e->y_lo) * (e->x_hi - e->x_lo) / (e->y_hi - e->y_lo));
            std::sort(xs.begin(), xs.end());
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                double a = xs[i], b = xs[i + 1];
                if (clamp_x) {
                    a = std::max(a, clamp_x->first);
                    b = std::min(b, clamp_x->second);
                    if (!(a < b)) continue;
                }
                if (continuous) {
                    out.push_back({to_drawing(a, y), to_drawing(b, y)});
                    if (out.size() >= kMaxHatchSegments) return out;
                    continue;
                }
                const double phase = static_cast<double>(k) * shift;
                double t = std::floor((a - phase) / l) * l + phase;
                std::size_t span_steps = 0;
                for (std::size_t di = 0; t < b; di = (di + 1) % dashes.size()) {
                    if (++span_steps > kMaxDashStepsPerSpan) break;
                    if (++steps > kMaxDashSteps) return out;
                    const double dash = dashes[di];
                    if (dash == 0.0) {
                        if (t >= a && t <= b) out.push_back({to_drawing(t, y)});
                    } else if (dash > 0.0) {
                        const double lo = std::max(t, a), hi = std::min(t + dash, b);
                        if (hi > lo) out.push_back({to_drawing(lo, y), to_drawing(hi, y)});
                    }
                    if (out.size() >= kMaxHatchSegments) return out;
                    t += std::abs(dash);
                }
            }
        }
    }
    return out;
}

SegmentList pattern_preview_segments(const std::vector<doc::PatternLine>& families, double w) {
    double r = 0.0;
    for (const auto& f : families) {
        double l = 0.0;
        for (double x : f.dashes) l += std::abs(x);
        if (std::isfinite(l)) r = std::max(r, l);
        if (std::isfinite(f.delta[1])) r = std::max(r, std::abs(f.delta[1]));
    }
    if (!(std::isfinite(w) && w > 0.0) || !(r >= 1e-9)) return {};
    doc::Hatch h;
    h.scale = w / (6.0 * r);
    SegmentList out = pattern_segments(families, h, {{{0, 0}, {w, 0}, {w, w}, {0, w}}}, 0.0, std::nullopt, nullptr);
    if (out.size() > kMaxPreviewSegments) out.resize(kMaxPreviewSegments);
    return out;
}

void draw_hatch(PrimitiveBuilder& builder, const DrawContext& ctx, const doc::Common& common,
                const doc::Hatch& hatch, const ResolvedColor& color, double lineweight_mm, double chord_tolerance) {
    static const doc::Document kEmpty;
    const doc::Document& document = ctx.document ? *ctx.document : kEmpty;
    const RenderSettings& settings = *builder.settings;
    const std::vector<Contour> contours = hatch_boundary_contours(hatch, chord_tolerance);
    const double stretch = largest_stretch(ctx.transform);
    const double v = std::isfinite(stretch) && stretch > 1e-12 ? settings.detail_size * 0.5 / stretch : 0.0;
    const double s = effective_scale(hatch.scale);

    const std::vector<doc::PatternLine> families = hatch_pattern_lines(document, hatch);
    const bool dense = settings.fills && std::isfinite(v) && v > 0.0 && is_dense(families, s, v);
    if (hatch.solid || doc::text::iequals(hatch.pattern, "SOLID") || hatch.gradient || dense) {
        if (!settings.fills) return;
        const std::vector<Vec2> tris = fill_rings(contours);
        if (!hatch.gradient) {
            builder.fill(ctx.owner, color, tris, ctx.transform);
            return;
        }
        draw_gradient(builder, ctx, tris, *hatch.gradient, resolve_entity_color(ctx, common, hatch.gradient->color1),
                      resolve_entity_color(ctx, common, hatch.gradient->color2));
        return;
    }
    if (hatch.background && settings.fills)
        builder.fill(ctx.owner, resolve_entity_color(ctx, common, *hatch.background), fill_rings(contours),
                     ctx.transform);
    const std::optional<Window> window = drawing_window(settings, ctx);
    for (const auto& seg : pattern_segments(families, hatch, contours, v, window, settings.cancel.get())) {
        if (seg.size() == 1)
            builder.point(ctx, color, seg[0].x, seg[0].y);
        else
            builder.stroke(ctx, color, static_cast<float>(lineweight_mm), seg);
    }
}

}  // namespace plandrix::render
