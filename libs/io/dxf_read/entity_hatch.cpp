// HATCH records: boundary paths turned into bulged polylines, pattern lines in
// the pattern's own frame, gradients and the system's own hatch items.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geom/ellipse.hpp"
#include "geom/nurbs.hpp"
#include "geom/spline_fit.hpp"
#include "io/dxf_read/entity_read.hpp"
#include "io/dxf_read/xdata.hpp"

namespace plandrix::io::dxf_read {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr std::int64_t kMaxPaths = 100000;
constexpr std::int64_t kMaxEdges = 1000000;
constexpr std::int64_t kMaxSources = 4096;
constexpr std::int64_t kMaxSplineCount = 100000;

std::size_t clamp_count(std::int64_t v, std::int64_t hi) {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(v, 0, hi));
}

class Cursor {
public:
    explicit Cursor(Groups g) : g_(g) {}
    std::size_t pos = 0;
    // Moves past the next group with the code; false when there is none.
    bool seek(std::int32_t code) {
        for (std::size_t i = pos; i < g_.size(); ++i)
            if (g_[i].code == code) {
                pos = i + 1;
                return true;
            }
        return false;
    }
    const dxf::Group* at(std::size_t i) const { return i < g_.size() ? &g_[i] : nullptr; }
    double real_at(std::size_t i) const { return i < g_.size() ? real_of(g_[i]) : 0.0; }
    std::int64_t int_at(std::size_t i) const { return i < g_.size() ? int_of(g_[i]) : 0; }
    bool code_at(std::size_t i, std::int32_t code) const { return i < g_.size() && g_[i].code == code; }
    std::size_t size() const { return g_.size(); }

private:
    Groups g_;
};

bool near(geom::Vec2 a, geom::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y) <= 1e-9; }

void append_start(std::vector<doc::PolyVertex>& loop, geom::Vec2 p) {
    if (!loop.empty() && near(loop.back().p, p)) return;
    loop.push_back(doc::PolyVertex{p, 0.0, 0.0, 0.0});
}

double reduce(double x) {
    double r = std::fmod(x, kTwoPi);
    if (r < 0.0) r += kTwoPi;
    return r;
}

void arc_edge(Cursor& c, std::size_t at, std::vector<doc::PolyVertex>& loop) {
    const geom::Vec2 center{c.real_at(at + 1), c.real_at(at + 2)};
    const double r = c.real_at(at + 3);
    const double a0 = c.real_at(at + 4) * kDegToRad;
    const double a1 = c.real_at(at + 5) * kDegToRad;
    const bool ccw = at + 6 >= c.size() || c.int_at(at + 6) != 0;
    const double diff = a1 - a0;
    geom::Vec2 s;
    geom::Vec2 e;
    double sweep;
    if (ccw) {
        s = center + geom::Vec2{std::cos(a0), std::sin(a0)} * r;
        e = center + geom::Vec2{std::cos(a1), std::sin(a1)} * r;
        sweep = std::isfinite(diff) ? reduce(diff) : kTwoPi;
        if (!std::isfinite(sweep) || sweep <= 1e-9 || sweep >= kTwoPi) sweep = kTwoPi;
    } else {
        s = center + geom::Vec2{std::cos(a0), -std::sin(a0)} * r;
        e = center + geom::Vec2{std::cos(a1), -std::sin(a1)} * r;
        const double red = std::isfinite(diff) ? reduce(diff) : NAN;
        sweep = (!std::isfinite(red) || red <= 1e-9) ? -kTwoPi : -red;
    }
    append_start(loop, s);
    if (std::fabs(std::fabs(sweep) - kTwoPi) < 1e-9) {
        const double b = std::tan(sweep / 8.0);
        loop.back().bulge = b;
        const double mid = (ccw ? a0 : -a0) + sweep / 2.0;
        loop.push_back(doc::PolyVertex{center + geom::Vec2{std::cos(mid), std::sin(mid)} * r, b, 0.0, 0.0});
    } else {
        loop.back().bulge = std::tan(sweep / 4.0);
    }
    loop.push_back(doc::PolyVertex{e, 0.0, 0.0, 0.0});
}

void ellipse_edge(Cursor& c, std::size_t at, std::vector<doc::PolyVertex>& loop) {
    geom::Ellipse el;
    el.center = geom::Vec2{c.real_at(at + 1), c.real_at(at + 2)};
    el.major = geom::Vec2{c.real_at(at + 3), c.real_at(at + 4)};
    el.ratio = c.real_at(at + 5);
    double start = c.real_at(at + 6) * kDegToRad;
    double end = c.real_at(at + 7) * kDegToRad;
    const bool cw = c.code_at(at + 8, 73) && c.int_at(at + 8) == 0;
    if (cw) {
        const double s = start;
        start = -end;
        end = -s;
    }
    el.start = start;
    el.end = end;
    std::vector<geom::Vec2> pts;
    geom::ellipse_points(el, 0.001 * el.major.length(), pts);
    if (cw) std::reverse(pts.begin(), pts.end());
    for (const geom::Vec2& p : pts) loop.push_back(doc::PolyVertex{p, 0.0, 0.0, 0.0});
}

void spline_edge(Cursor& c, std::size_t at, std::vector<doc::PolyVertex>& loop) {
    std::size_t i = at + 1;
    std::size_t degree = 3;
    std::size_t knot_count = 0;
    std::size_t control_count = 0;
    while (const dxf::Group* g = c.at(i)) {
        if (g->code == 73 || g->code == 74) {
        } else if (g->code == 94) {
            degree = static_cast<std::size_t>(std::clamp<std::int64_t>(int_of(*g), 1, 10));
        } else if (g->code == 95) {
            knot_count = clamp_count(int_of(*g), kMaxSplineCount);
        } else if (g->code == 96) {
            control_count = clamp_count(int_of(*g), kMaxSplineCount);
        } else {
            break;
        }
        ++i;
    }
    doc::Spline s;
    s.degree = degree;
    while (s.knots.size() < knot_count && c.code_at(i, 40)) s.knots.push_back(c.real_at(i++));
    std::vector<double> weights;
    while (s.control.size() < control_count && c.code_at(i, 10)) {
        s.control.push_back(geom::Vec2{c.real_at(i), c.real_at(i + 1)});
        i += 2;
        if (c.code_at(i, 42)) weights.push_back(c.real_at(i++));
    }
    std::vector<geom::Vec2> fit;
    if (c.code_at(i, 97)) {
        const std::size_t n = clamp_count(c.int_at(i), kMaxSplineCount);
        ++i;
        while (fit.size() < n && c.code_at(i, 11)) {
            fit.push_back(geom::Vec2{c.real_at(i), c.real_at(i + 1)});
            i += 2;
        }
    }
    if (weights.size() == s.control.size()) s.weights = std::move(weights);
    doc::Spline curve;
    if (geom::nurbs::is_valid(s)) {
        curve = std::move(s);
    } else if (!s.control.empty() || fit.size() < 2) {
        std::vector<double> w = std::move(s.weights);
        curve = geom::nurbs::uniform_knots(s.control, degree);
        if (w.size() == curve.control.size()) curve.weights = std::move(w);
    } else {
        curve = geom::spline_fit::fit(fit, false, doc::FitOptions{});
    }
    std::vector<geom::Vec2> pts = geom::nurbs::tessellate(curve, 0.001);
    std::size_t first = 0;
    if (!pts.empty() && !loop.empty() && near(loop.back().p, pts.front())) first = 1;
    for (std::size_t k = first; k < pts.size(); ++k) loop.push_back(doc::PolyVertex{pts[k], 0.0, 0.0, 0.0});
}

doc::Color gradient_color(std::optional<std::int64_t> index, std::optional<std::int64_t> rgb) {
    if (rgb) {
        return doc::Color::true_color(doc::Rgb{static_cast<std::uint8_t>((*rgb >> 16) & 0xFF),
                                               static_cast<std::uint8_t>((*rgb >> 8) & 0xFF),
                                               static_cast<std::uint8_t>(*rgb & 0xFF)});
    }
    if (!index) return doc::Color::by_layer();
    if (*index == 0) return doc::Color::by_block();
    if (*index >= 1 && *index <= 255) return doc::Color::index(static_cast<std::uint8_t>(*index));
    return doc::Color::by_layer();
}

}  // namespace

std::optional<doc::Hatch> read_hatch(Groups g) {
    if (g.empty()) return std::nullopt;
    doc::Hatch h;
    const Groups app = xdata_for_app(g, "PLANDRIX");
    if (app.size() >= 2) {
        for (std::size_t i = 0; i + 1 < app.size(); ++i) {
            if (app[i].code != 1000 || !text_is(app[i], "HATCH") || app[i + 1].code != 1011) continue;
            h.origin.x = real_of(app[i + 1]);
            h.origin.y = (i + 2 < app.size() && app[i + 2].code == 1021) ? real_of(app[i + 2]) : 0.0;
            if (i + 4 < app.size() && app[i + 4].code == 1000) h.background = doc::Color::parse(text_of(app[i + 4]));
            break;
        }
    }
    h.pattern = group_text_or(g, 2, "SOLID");
    h.solid = group_int_opt(g, 70).value_or(0) == 1 || iequals(h.pattern, "SOLID");

    Cursor c(g);
    if (!c.seek(91)) return std::nullopt;
    const std::size_t paths = clamp_count(c.int_at(c.pos - 1), kMaxPaths);
    for (std::size_t p = 0; p < paths; ++p) {
        if (!c.seek(92)) return std::nullopt;
        const std::int64_t flags = c.int_at(c.pos - 1);
        doc::HatchLoop loop;
        loop.outer = (flags & 1) != 0;
        std::vector<doc::PolyVertex>& v = loop.vertices;
        if ((flags & 2) != 0) {
            const bool bulges = c.code_at(c.pos, 72) && c.int_at(c.pos) != 0;
            if (!c.seek(93)) return std::nullopt;
            const std::size_t n = clamp_count(c.int_at(c.pos - 1), kMaxEdges);
            for (std::size_t k = 0; k < n; ++k) {
                if (!c.code_at(c.pos, 10) || !c.code_at(c.pos + 1, 20)) return std::nullopt;
                doc::PolyVertex pv{geom::Vec2{c.real_at(c.pos), c.real_at(c.pos + 1)}, 0.0, 0.0, 0.0};
                c.pos += 2;
                if (bulges && c.code_at(c.pos, 42)) pv.bulge = c.real_at(c.pos++);
                v.push_back(pv);
            }
        } else {
            if (!c.seek(93)) return std::nullopt;
            const std::size_t n = clamp_count(c.int_at(c.pos - 1), kMaxEdges);
            for (std::size_t k = 0; k < n; ++k) {
                if (!c.seek(72)) return std::nullopt;
                const std::size_t at = c.pos - 1;
                switch (c.int_at(at)) {
                    case 1: {
                        append_start(v, geom::Vec2{c.real_at(at + 1), c.real_at(at + 2)});
                        v.push_back(doc::PolyVertex{geom::Vec2{c.real_at(at + 3), c.real_at(at + 4)}, 0.0, 0.0, 0.0});
                        break;
                    }
                    case 2: arc_edge(c, at, v); break;
                    case 3: ellipse_edge(c, at, v); break;
                    case 4: spline_edge(c, at, v); break;
                    default: break;
                }
            }
        }
        if (v.size() > 1 && near(v.back().p, v.front().p)) v.pop_back();
        // Source objects: a 97 before the next 75 or 92 that is followed by a
        // 330, 75 or 92 group or the end (one more 97 may be looked for).
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::optional<std::size_t> at97;
            for (std::size_t i = c.pos; i < c.size(); ++i) {
                const std::int32_t code = c.at(i)->code;
                if (code == 75 || code == 92) break;
                if (code == 97) {
                    at97 = i;
                    break;
                }
            }
            if (!at97) break;
            const std::size_t next = *at97 + 1;
            const bool counts = next >= c.size() || c.code_at(next, 330) || c.code_at(next, 75) || c.code_at(next, 92);
            c.pos = next;
            if (!counts) continue;
            const std::size_t n = clamp_count(c.int_at(*at97), kMaxSources);
            while (loop.sources.size() < n && c.code_at(c.pos, 330)) {
                const std::optional<std::uint64_t> hv = doc::Handle::parse_hex(text_of(*c.at(c.pos)));
                if (hv && *hv != 0) loop.sources.push_back(doc::Handle{*hv});
                ++c.pos;
            }
            break;
        }
        h.loops.push_back(std::move(loop));
    }

    h.scale = group_real_or(g, 41, 1.0);
    h.angle = group_real_or(g, 52, 0.0) * kDegToRad;
    h.associative = group_int_opt(g, 71).value_or(0) != 0;
    h.style = static_cast<std::uint8_t>(group_int_opt(g, 75).value_or(0));
    h.elevation = group_real_or(g, 30, 0.0);

    if (!h.solid) {
        if (const std::optional<std::size_t> at78 = find_code(g, 78)) {
            struct Raw {
                double angle = 0.0;
                double bx = 0.0, by = 0.0, ox = 0.0, oy = 0.0;
                std::vector<double> dashes;
            };
            std::vector<Raw> raw;
            for (std::size_t i = *at78 + 1; i < g.size(); ++i) {
                const dxf::Group& grp = g[i];
                if (grp.code == 53) {
                    if (raw.size() >= 1024) break;
                    raw.push_back(Raw{real_of(grp), 0.0, 0.0, 0.0, 0.0, {}});
                    continue;
                }
                if (raw.empty()) break;
                Raw& r = raw.back();
                if (grp.code == 43) r.bx = real_of(grp);
                else if (grp.code == 44) r.by = real_of(grp);
                else if (grp.code == 45) r.ox = real_of(grp);
                else if (grp.code == 46) r.oy = real_of(grp);
                else if (grp.code == 49) {
                    if (r.dashes.size() < 256) r.dashes.push_back(real_of(grp));
                } else if (grp.code != 79) break;
            }
            const double alpha = std::isfinite(h.angle) ? h.angle : 0.0;
            const double s = (std::isfinite(h.scale) && h.scale > 1e-9) ? h.scale : 1.0;
            const auto rotate = [](double x, double y, double a) {
                return std::array<double, 2>{x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a)};
            };
            for (const Raw& r : raw) {
                // (The readers store finite values only; the check guards lines
                // made elsewhere.)
                bool finite = std::isfinite(r.angle) && std::isfinite(r.bx) && std::isfinite(r.by) &&
                              std::isfinite(r.ox) && std::isfinite(r.oy);
                for (double d : r.dashes) finite = finite && std::isfinite(d);
                if (!finite) continue;
                doc::PatternLine pl;
                pl.angle = r.angle - alpha / kDegToRad;
                const std::array<double, 2> o = rotate(r.bx - h.origin.x, r.by - h.origin.y, -alpha);
                pl.origin = {o[0] / s, o[1] / s};
                const std::array<double, 2> d = rotate(r.ox, r.oy, -r.angle * kDegToRad);
                pl.delta = {d[0] / s, d[1] / s};
                for (double dash : r.dashes) pl.dashes.push_back(dash / s);
                h.pattern_lines.push_back(std::move(pl));
            }
        }
    }

    if (const std::optional<std::size_t> at450 = find_code(g, 450)) {
        if (int_of(g[*at450]) == 1) {
            doc::Gradient gr{"LINEAR", doc::Color::index(5), doc::Color::index(7), 0.0, true};
            int slot = 0;
            std::optional<std::int64_t> idx[3];
            std::optional<std::int64_t> rgb[3];
            for (std::size_t i = *at450 + 1; i < g.size() && g[i].code != 1001; ++i) {
                const dxf::Group& grp = g[i];
                switch (grp.code) {
                    case 460: gr.angle = real_of(grp); break;
                    case 461: gr.centered = std::fabs(real_of(grp)) < 1e-9; break;
                    case 470: gr.name = text_of(grp); break;
                    case 463: ++slot; break;
                    case 63: if (slot == 1 || slot == 2) idx[slot] = int_of(grp); break;
                    case 421: if (slot == 1 || slot == 2) rgb[slot] = int_of(grp); break;
                    default: break;
                }
            }
            if (idx[1] || rgb[1]) gr.color1 = gradient_color(idx[1], rgb[1]);
            if (idx[2] || rgb[2]) gr.color2 = gradient_color(idx[2], rgb[2]);
            h.gradient = std::move(gr);
        }
    } else {
        for (std::size_t i = 0; i < app.size(); ++i) {
            if (app[i].code != 1000 || !text_is(app[i], "GRADIENT")) continue;
            doc::Gradient gr{"LINEAR", doc::Color::index(5), doc::Color::index(7), 0.0, true};
            int texts = 0;
            bool angle = false, centered = false;
            for (std::size_t j = i + 1; j < app.size(); ++j) {
                const dxf::Group& grp = app[j];
                if (grp.code == 1000 && texts < 3) {
                    const std::string t = text_of(grp);
                    if (texts == 0) gr.name = t;
                    else if (const std::optional<doc::Color> col = doc::Color::parse(t))
                        (texts == 1 ? gr.color1 : gr.color2) = *col;
                    ++texts;
                } else if (grp.code == 1040 && !angle) {
                    gr.angle = real_of(grp);
                    angle = true;
                } else if (grp.code == 1070 && !centered) {
                    gr.centered = int_of(grp) != 0;
                    centered = true;
                }
            }
            h.gradient = std::move(gr);
            break;
        }
    }
    return h;
}

}  // namespace plandrix::io::dxf_read
