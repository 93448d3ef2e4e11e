#include "io/svg/svg_export.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace plandrix::io::svg {

namespace {

constexpr double kMaxDouble = std::numeric_limits<double>::max();

bool usable(const Frame& f) { return f[2] >= f[0] && f[3] >= f[1]; }

double midpoint(double min, double max) {
    if ((min >= 0.0) == (max >= 0.0)) return min + (max - min) / 2.0;
    return min / 2.0 + max / 2.0;
}

constexpr std::array<double, 16> kPow10{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Fixed-point text with exactly `decimals` digits, rounded to nearest with
// exact ties to even. Values whose scaled form is clearly away from a tie
// take an integer path; the rest go through the exact formatter.
class NumberWriter {
public:
    explicit NumberWriter(int decimals) : decimals_(decimals), scale_(kPow10[static_cast<std::size_t>(decimals)]) {}

    void put(std::string& out, double v) const {
        const double scaled = v * scale_;
        if (std::fabs(scaled) < 1099511627776.0) {  // 2^40: the product is exact to 2^-12
            const double whole = std::floor(scaled);
            const double frac = scaled - whole;
            if (std::fabs(frac - 0.5) > 1e-3) {
                auto n = static_cast<long long>(frac > 0.5 ? whole + 1.0 : whole);
                put_scaled(out, n);
                return;
            }
        }
        char buf[400];
        auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals_);
        out.append(buf, res.ptr);
    }

private:
    void put_scaled(std::string& out, long long n) const {
        const bool negative = n < 0;
        unsigned long long m = negative ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
        // Digits from the right, the decimal point after `decimals_` of them.
        char buf[48];
        char* p = buf + sizeof buf;
        int written = 0;
        do {
            if (written == decimals_ && decimals_ > 0) *--p = '.';
            *--p = static_cast<char>('0' + m % 10);
            m /= 10;
            ++written;
        } while (m > 0 || written <= decimals_);
        if (negative) *--p = '-';
        out.append(p, static_cast<std::size_t>(buf + sizeof buf - p));
    }

    int decimals_;
    double scale_;
};

void put_hex(std::string& out, std::uint8_t v) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += kHex[v >> 4];
    out += kHex[v & 15];
}

}  // namespace

double frame_span(double min, double max) {
    const double d = max - min;
    if (std::isinf(d) && std::isfinite(min) && std::isfinite(max)) return kMaxDouble;
    return d;
}

std::string export_svg(const render::DisplayList& list, const std::optional<Frame>& frame) {
    Frame f{list.extents.min_x, list.extents.min_y, list.extents.max_x, list.extents.max_y};
    bool margin_rule = true;
    bool caller_frame = false;
    if (frame && usable(*frame)) {
        f = *frame;
        margin_rule = false;
        caller_frame = true;
    }

    double left = 0.0;
    double top = 1.0;
    double size_x = 1.0;
    double size_y = 1.0;
    double margin = margin_rule ? 0.02 : 0.0;
    if (usable(f)) {
        size_x = frame_span(f[0], f[2]);
        size_y = frame_span(f[1], f[3]);
        if (std::max(size_x, size_y) <= 1e-9) {
            size_x = size_y = 0.0;
            margin = 0.5;
        } else {
            size_x = std::max(size_x, 1e-9);
            size_y = std::max(size_y, 1e-9);
            margin = margin_rule ? 0.02 * std::max(size_x, size_y) : 0.0;
        }
        left = f[0] - margin;
        top = f[3] + margin;
    }
    const double view_w = size_x + 2.0 * margin;
    const double view_h = size_y + 2.0 * margin;
    const double pen = std::max(view_w, view_h) / 1500.0;
    const int decimals = static_cast<int>(std::clamp(3.0 - std::floor(std::log10(pen)), 6.0, 15.0));
    const NumberWriter num(decimals);

    double centre_x = 0.0;
    double centre_y = 0.0;
    if (usable(f)) {
        centre_x = midpoint(f[0], f[2]);
        centre_y = midpoint(f[1], f[3]);
    }

    std::string out;
    std::size_t estimate = 256 + list.primitives.size() * 96 + list.stroke_points.size() * 2 * (decimals + 8) +
                           list.fill_points.size() * 2 * (decimals + 6);
    out.reserve(estimate);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
    num.put(out, view_w);
    out += ' ';
    num.put(out, view_h);
    out += "\" width=\"1600\" height=\"";
    {
        char buf[400];
        auto res = std::to_chars(buf, buf + sizeof buf, view_h * 1600.0 / view_w, std::chars_format::fixed, 0);
        out.append(buf, res.ptr);
    }
    out += "\"><rect width=\"100%\" height=\"100%\" fill=\"white\"/>";

    auto put_x = [&](double x) { num.put(out, x - left); };
    auto put_y = [&](double y) { num.put(out, top - y); };

    std::string color;
    std::string opacity;
    // stroke="colour", the opacity, stroke-width="pen".
    auto put_stroke_paint = [&] {
        out += " stroke=\"";
        out += color;
        out += '"';
        out += opacity;
        out += " stroke-width=\"";
        num.put(out, pen);
        out += '"';
    };
    for (const auto& p : list.primitives) {
        using K = render::PrimitiveKind;
        const bool fill_kind = p.kind == K::Triangles || p.kind == K::BackgroundFill;
        const auto& array = fill_kind ? list.fill_points : list.stroke_points;
        const std::uint64_t end = std::uint64_t{p.first} + p.count;
        const bool in_range = end <= 0xFFFFFFFFull && end <= array.size();
        const std::size_t n = in_range ? p.count : 0;
        const render::Vec2* pts = in_range ? array.data() + p.first : nullptr;

        color.assign("#");
        if (p.kind == K::BackgroundFill) {
            color += "ffffff";
        } else if (p.follow_background) {
            color += "000000";
        } else {
            put_hex(color, p.r);
            put_hex(color, p.g);
            put_hex(color, p.b);
        }
        opacity.clear();
        if (p.kind != K::BackgroundFill && p.transparency != 0) {
            const int t = std::min<int>(p.transparency, 90);
            const int alpha = ((100 - t) * 255 + 50) / 100;
            char buf[32];
            auto res = std::to_chars(buf, buf + sizeof buf, alpha / 255.0, std::chars_format::fixed, 2);
            opacity = " opacity=\"";
            opacity.append(buf, res.ptr);
            opacity += '"';
        }

        switch (p.kind) {
        case K::Stroke:
            out += "<polyline fill=\"none\"";
            put_stroke_paint();
            out += " stroke-linecap=\"round\" stroke-linejoin=\"round\" points=\"";
            for (std::size_t i = 0; i < n; ++i) {
                put_x(pts[i].x);
                out += ',';
                put_y(pts[i].y);
                out += ' ';
            }
            out += "\"/>";
            break;
        case K::Triangles:
        case K::BackgroundFill:
            out += "<path fill=\"";
            out += color;
            out += '"';
            out += opacity;
            out += " d=\"";
            for (std::size_t i = 0; i + 3 <= n; i += 3) {
                for (std::size_t k = 0; k < 3; ++k) {
                    out += k == 0 ? 'M' : 'L';
                    put_x(pts[i + k].x);
                    out += ' ';
                    put_y(pts[i + k].y);
                }
                out += 'Z';
            }
            out += "\"/>";
            break;
        case K::Point:
            if (n == 0) break;
            out += "<circle cx=\"";
            put_x(pts[0].x);
            out += "\" cy=\"";
            put_y(pts[0].y);
            out += "\" r=\"";
            num.put(out, pen);
            out += "\" fill=\"";
            out += color;
            out += '"';
            out += opacity;
            out += "/>";
            break;
        case K::InfiniteLine: {
            if (n < 2) break;
            const render::Vec2 b = pts[0];
            const render::Vec2 d = pts[1];
            double reach = 2.0 * (view_w + view_h);
            if (caller_frame) reach += std::hypot(b.x - centre_x, b.y - centre_y);
            const render::Vec2 start = p.ray ? b : render::Vec2{b.x - d.x * reach, b.y - d.y * reach};
            const render::Vec2 stop{b.x + d.x * reach, b.y + d.y * reach};
            out += "<line x1=\"";
            put_x(start.x);
            out += "\" y1=\"";
            put_y(start.y);
            out += "\" x2=\"";
            put_x(stop.x);
            out += "\" y2=\"";
            put_y(stop.y);
            out += '"';
            put_stroke_paint();
            out += "/>";
            break;
        }
        case K::Image:
            break;
        }
    }
    out += "</svg>";
    return out;
}

}  // namespace plandrix::io::svg
