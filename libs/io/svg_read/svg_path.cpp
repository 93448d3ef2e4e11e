// Path data: parsed into subpaths of lines, cubics and arcs in user units,
// then turned into light polylines (with bulge arcs where the transform
// keeps circles) and cubic splines.

#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "geom/nurbs.hpp"
#include "io/svg_read/svg_read.hpp"

namespace plandrix::io::svg_read {

namespace {

using doc::Vec2;

constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kTiny = 2.2250738585072014e-308;
constexpr double kTwoPi = 6.283185307179586;
constexpr std::size_t kMaxSegments = 100'000;
constexpr std::size_t kMaxCurvePoints = 99'999;
constexpr std::size_t kMaxVertices = 100'001;

struct LineTo {
    Vec2 end;
};
struct CubicTo {
    Vec2 c1, c2, end;
};
struct ArcTo {
    bool large = false;
    bool sweep = false;
    double rx = 0.0, ry = 0.0, rotation = 0.0;
    Vec2 end;
};
using Segment = std::variant<LineTo, CubicTo, ArcTo>;

struct Subpath {
    std::vector<Segment> segments;
    Vec2 start;
    bool closed = false;
};

IoError fail(std::string text) { return IoError::message_of(std::move(text)); }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::expected<std::vector<Subpath>, IoError> parse(std::string_view d) {
    static constexpr std::string_view kCommands = "ACHLMQSTV";
    std::vector<Subpath> paths;
    Subpath current;
    Vec2 point, start;
    char previous = 0;
    Vec2 last_c2, last_q;
    bool had_cubic = false, had_quad = false;
    std::size_t counter = 0;
    NumberScanner scan(d);

    const auto count = [&]() -> std::expected<void, IoError> {
        if (++counter > kMaxSegments) return std::unexpected(fail("SVG: path has too many segments"));
        return {};
    };
    const auto finish_open = [&] {
        if (!current.segments.empty()) paths.push_back(std::move(current));
        current = Subpath{};
    };

    for (;;) {
        if (!scan.skip_separators()) break;
        const std::size_t at = scan.position();
        char command = 0;
        std::optional<double> first;
        if (is_letter(d[at])) {
            const char c = d[at];
            if (c == 'Z' || c == 'z') {
                scan.set_position(at + 1);
                if (!current.segments.empty()) {
                    current.closed = true;
                    paths.push_back(std::move(current));
                }
                current = Subpath{};
                current.start = start;
                point = start;
                previous = 0;
                continue;
            }
            const char upper = static_cast<char>(c & ~0x20);
            if (kCommands.find(upper) == std::string_view::npos)
                return std::unexpected(fail(fmt::format("SVG: unknown path command `{}`", c)));
            command = c;
            scan.set_position(at + 1);
        } else {
            first = scan.next();
            if (!first) break;  // unreadable: the data ends here
            if (previous == 0) return std::unexpected(fail("SVG: path data does not start with a command"));
            command = previous == 'M' ? 'L' : previous == 'm' ? 'l' : previous;
        }
        const char upper = static_cast<char>(command & ~0x20);
        const bool relative = command != upper;
        const std::size_t arity = upper == 'A' ? 7 : upper == 'C' ? 6 : upper == 'Q' || upper == 'S' ? 4
                                  : upper == 'L' || upper == 'M' || upper == 'T' ? 2 : 1;
        double args[7] = {};
        std::size_t have = 0;
        if (first) args[have++] = *first;
        while (have < arity) {
            if (!scan.skip_separators() || is_letter(d[scan.position()]))
                return std::unexpected(fail("SVG: path command is missing coordinates"));
            if (upper == 'A' && (have == 3 || have == 4)) {
                const char flag = d[scan.position()];
                if (flag != '0' && flag != '1') return std::unexpected(fail("SVG: path command is missing coordinates"));
                args[have++] = flag == '1' ? 1.0 : 0.0;
                scan.set_position(scan.position() + 1);
                continue;
            }
            const auto v = scan.next();
            if (!v) return std::unexpected(fail("SVG: path command is missing coordinates"));
            args[have++] = *v;
        }
        const auto at_point = [&](double x, double y) { return relative ? Vec2{point.x + x, point.y + y} : Vec2{x, y}; };
        bool cubic_now = false, quad_now = false;
        switch (upper) {
            case 'M': {
                finish_open();
                point = at_point(args[0], args[1]);
                start = point;
                current.start = point;
                if (auto ok = count(); !ok) return std::unexpected(ok.error());
                break;
            }
            case 'L':
            case 'H':
            case 'V': {
                Vec2 end = upper == 'L' ? at_point(args[0], args[1])
                           : upper == 'H' ? Vec2{relative ? point.x + args[0] : args[0], point.y}
                                          : Vec2{point.x, relative ? point.y + args[0] : args[0]};
                current.segments.push_back(LineTo{end});
                point = end;
                if (auto ok = count(); !ok) return std::unexpected(ok.error());
                break;
            }
            case 'C':
            case 'S': {
                Vec2 c1, c2, end;
                if (upper == 'C') {
                    c1 = at_point(args[0], args[1]);
                    c2 = at_point(args[2], args[3]);
                    end = at_point(args[4], args[5]);
                } else {
                    c1 = had_cubic ? Vec2{2 * point.x - last_c2.x, 2 * point.y - last_c2.y} : point;
                    c2 = at_point(args[0], args[1]);
                    end = at_point(args[2], args[3]);
                }
                current.segments.push_back(CubicTo{c1, c2, end});
                last_c2 = c2;
                point = end;
                cubic_now = true;
                if (auto ok = count(); !ok) return std::unexpected(ok.error());
                break;
            }
            case 'Q':
            case 'T': {
                Vec2 q, end;
                if (upper == 'Q') {
                    q = at_point(args[0], args[1]);
                    end = at_point(args[2], args[3]);
                } else {
                    q = had_quad ? Vec2{2 * point.x - last_q.x, 2 * point.y - last_q.y} : point;
                    end = at_point(args[0], args[1]);
                }
                constexpr double kTwoThirds = 0.6666666666666666;
                const Vec2 c1{point.x + kTwoThirds * (q.x - point.x), point.y + kTwoThirds * (q.y - point.y)};
                const Vec2 c2{end.x + kTwoThirds * (q.x - end.x), end.y + kTwoThirds * (q.y - end.y)};
                current.segments.push_back(CubicTo{c1, c2, end});
                last_q = q;
                point = end;
                quad_now = true;
                if (auto ok = count(); !ok) return std::unexpected(ok.error());
                break;
            }
            case 'A': {
                const Vec2 end = at_point(args[5], args[6]);
                current.segments.push_back(ArcTo{args[3] != 0.0, args[4] != 0.0, std::abs(args[0]), std::abs(args[1]), args[2], end});
                point = end;
                if (auto ok = count(); !ok) return std::unexpected(ok.error());
                break;
            }
            default: break;
        }
        had_cubic = cubic_now;
        had_quad = quad_now;
        previous = command;
    }
    finish_open();
    return paths;
}

// The sweep of a circular or elliptical arc brought into the range its
// flags ask for.
double adjust_sweep(double delta, bool sweep, bool large) {
    delta = std::fmod(delta, kTwoPi);
    if (delta < 0) delta += kTwoPi;
    if (sweep) {
        if (delta <= kEpsilon) delta = large ? kTwoPi : kEpsilon;
    } else if (delta >= kTwoPi) {
        delta = large ? -kTwoPi : -kEpsilon;
    } else {
        delta -= kTwoPi;
    }
    return delta;
}

class Converter {
public:
    Converter(ReadContext& context) : context_(context), m_(context.transform()) {
        const double g = std::max(m_.a * m_.a + m_.b * m_.b + m_.c * m_.c + m_.d * m_.d, 1.0);
        keeps_circles_ = std::abs((m_.a * m_.a + m_.b * m_.b) - (m_.c * m_.c + m_.d * m_.d)) <= 1e-9 * g &&
                         std::abs(m_.a * m_.c + m_.b * m_.d) <= 1e-9 * g;
        det_ = m_.a * m_.d - m_.b * m_.c;
        scale_ = std::sqrt(std::abs(det_));
    }

    std::expected<void, IoError> subpath(const Subpath& sub) {
        p_ = m_.apply(sub.start);
        Vec2 user_point = sub.start;
        for (const Segment& s : sub.segments) {
            std::expected<void, IoError> done;
            if (const auto* line = std::get_if<LineTo>(&s)) {
                done = line_to(m_.apply(line->end));
                user_point = line->end;
            } else if (const auto* cubic = std::get_if<CubicTo>(&s)) {
                done = cubic_to(*cubic);
                user_point = cubic->end;
            } else {
                const auto& arc = std::get<ArcTo>(s);
                done = arc_to(arc, user_point);
                user_point = arc.end;
            }
            if (!done) return done;
            if (polyline_.vertices.size() > kMaxVertices) return std::unexpected(fail("SVG: one path has too many vertices"));
        }
        if (sub.closed) {
            const Vec2 start = m_.apply(sub.start);
            const bool whole = curve_.empty() && !polyline_.vertices.empty() && started_at_start_ &&
                               polyline_.vertices.front().p == start;
            if (whole) {
                polyline_.closed = true;
            } else if (std::hypot(p_.x - start.x, p_.y - start.y) > kEpsilon) {
                // The straight closing segment back to the start.
                if (auto done = line_to(start); !done) return done;
            }
        }
        if (auto done = end_polyline(); !done) return done;
        return end_curve();
    }

private:
    std::expected<void, IoError> end_polyline() {
        doc::LwPolyline pl = std::move(polyline_);
        polyline_ = doc::LwPolyline{};
        started_at_start_ = false;
        if (pl.vertices.size() < 2) return {};
        return emit_entity(context_, std::move(pl));
    }
    std::expected<void, IoError> end_curve() {
        std::vector<Vec2> points = std::move(curve_);
        curve_.clear();
        if (points.size() < 4) return {};
        return emit_entity(context_, doc::Spline{geom::nurbs::uniform_knots(std::move(points), 3)});
    }
    void begin_polyline() {
        if (polyline_.vertices.empty()) {
            started_at_start_ = first_piece_;
            polyline_.vertices.push_back(geom::PolyVertex{p_});
        }
    }
    std::expected<void, IoError> line_to(Vec2 end) {
        if (auto done = end_curve(); !done) return done;
        begin_polyline();
        polyline_.vertices.push_back(geom::PolyVertex{end});
        p_ = end;
        first_piece_ = false;
        return {};
    }
    std::expected<void, IoError> cubic_to(const CubicTo& c) {
        if (auto done = end_polyline(); !done) return done;
        if (curve_.size() >= kMaxCurvePoints) return std::unexpected(fail("SVG: one path has too many curve points"));
        if (curve_.empty()) curve_.push_back(p_);
        curve_.push_back(m_.apply(c.c1));
        curve_.push_back(m_.apply(c.c2));
        p_ = m_.apply(c.end);
        curve_.push_back(p_);
        first_piece_ = false;
        return {};
    }
    std::expected<void, IoError> arc_to(const ArcTo& arc, Vec2 user_start) {
        const Vec2 b = m_.apply(arc.end);
        if (std::hypot(b.x - p_.x, b.y - p_.y) <= kEpsilon) return {};
        if (arc.rx == 0.0 || arc.ry == 0.0 || !std::isfinite(scale_ * arc.rx) || !std::isfinite(scale_ * arc.ry))
            return line_to(b);
        if (arc.rx == arc.ry && keeps_circles_ && det_ != 0.0) {
            if (auto done = end_curve(); !done) return done;
            begin_polyline();
            const double l = std::hypot(b.x - p_.x, b.y - p_.y);
            double r = arc.rx * scale_;
            if (2.0 * r < l) r = l / 2.0;
            double h = std::sqrt(std::max(r * r - l * l / 4.0, 0.0));
            const bool sweep = det_ < 0 ? !arc.sweep : arc.sweep;
            if (sweep == arc.large) h = -h;
            const Vec2 centre{(p_.x + b.x) / 2.0 - h * (b.y - p_.y) / l, (p_.y + b.y) / 2.0 + h * (b.x - p_.x) / l};
            const double a0 = std::atan2(p_.y - centre.y, p_.x - centre.x);
            const double a1 = std::atan2(b.y - centre.y, b.x - centre.x);
            const double delta = adjust_sweep(a1 - a0, sweep, arc.large);
            polyline_.vertices.back().bulge = std::tan(delta / 4.0);
            polyline_.vertices.push_back(geom::PolyVertex{b});
            p_ = b;
            first_piece_ = false;
            return {};
        }
        // Stepped: a polyline of its own, from the arc's centre form.
        if (auto done = end_polyline(); !done) return done;
        if (auto done = end_curve(); !done) return done;
        first_piece_ = false;
        begin_polyline();
        const double phi = arc.rotation * 0.017453292519943295;
        const double cphi = std::cos(phi), sphi = std::sin(phi);
        const Vec2 half{(user_start.x - arc.end.x) / 2.0, (user_start.y - arc.end.y) / 2.0};
        const double x1 = cphi * half.x + sphi * half.y;
        const double y1 = -sphi * half.x + cphi * half.y;
        double rx = arc.rx, ry = arc.ry;
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        if (lambda > 1.0) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        double factor = std::sqrt(std::max(rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1, 0.0) /
                                  std::max(rx * rx * y1 * y1 + ry * ry * x1 * x1, kTiny));
        if (arc.large == arc.sweep) factor = -factor;
        const double cx1 = factor * rx * y1 / ry, cy1 = -factor * ry * x1 / rx;
        const Vec2 centre{cphi * cx1 - sphi * cy1 + (user_start.x + arc.end.x) / 2.0,
                          sphi * cx1 + cphi * cy1 + (user_start.y + arc.end.y) / 2.0};
        const Vec2 u{(x1 - cx1) / rx, (y1 - cy1) / ry};
        const Vec2 v{(-x1 - cx1) / rx, (-y1 - cy1) / ry};
        const double lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y);
        double theta1 = std::acos(std::clamp(u.x / std::max(lu, kTiny), -1.0, 1.0));
        if (u.y < 0) theta1 = -theta1;
        double dtheta = std::acos(std::clamp((u.x * v.x + u.y * v.y) / std::max(lu * lv, kTiny), -1.0, 1.0));
        if (u.x * v.y - u.y * v.x < 0) dtheta = -dtheta;
        dtheta = adjust_sweep(dtheta, arc.sweep, arc.large);
        const double m = std::max(arc.rx, arc.ry);
        std::size_t n = 8;
        if (m > 0.05) {
            const double step = 2.0 * std::max(std::acos(1.0 - std::min(0.05 / m, 1.0)), 1e-6);
            n = static_cast<std::size_t>(std::clamp(std::ceil(std::abs(dtheta) / step), 8.0, 10000.0));
        }
        for (std::size_t i = 1; i <= n; ++i) {
            const double theta = theta1 + static_cast<double>(i) * dtheta / static_cast<double>(n);
            const double ex = rx * std::cos(theta), ey = ry * std::sin(theta);
            const Vec2 local{cphi * ex - sphi * ey + centre.x, sphi * ex + cphi * ey + centre.y};
            polyline_.vertices.push_back(geom::PolyVertex{m_.apply(local)});
        }
        p_ = polyline_.vertices.back().p;
        return {};
    }

    ReadContext& context_;
    Affine m_;
    bool keeps_circles_ = false;
    double det_ = 0.0;
    double scale_ = 0.0;
    Vec2 p_;
    doc::LwPolyline polyline_;
    std::vector<Vec2> curve_;
    // Whether the open polyline began at the subpath's start point.
    bool started_at_start_ = false;
    bool first_piece_ = true;

public:
    void reset() {
        first_piece_ = true;
        started_at_start_ = false;
    }
};

}  // namespace

std::expected<void, IoError> read_path(ReadContext& context, const Attributes& attributes) {
    const auto d = attribute(attributes, "d");
    if (!d) return {};
    auto paths = parse(*d);
    if (!paths) return std::unexpected(paths.error());
    Converter converter(context);
    for (const Subpath& sub : *paths) {
        converter.reset();
        if (auto done = converter.subpath(sub); !done) return done;
    }
    return {};
}

}  // namespace plandrix::io::svg_read
