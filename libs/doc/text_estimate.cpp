#include "doc/text_estimate.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "doc/text.hpp"

namespace plandrix::doc {

namespace {

// The box of the four corners of the local box [x0, x0 + w] × [y0, y0 + h],
// turned by `rotation` about the local origin and moved to `anchor`.
// Corners that are not finite are left out.
geom::Extents placed_box(Vec2 anchor, double rotation, double x0, double y0, double w, double h) {
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    const std::array<Vec2, 4> corners{{{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}}};
    geom::Extents box;
    for (const Vec2 p : corners) box.add(Vec2{anchor.x + p.x * c - p.y * s, anchor.y + p.x * s + p.y * c});
    return box;
}

}  // namespace

bool Common::matches_layout_orientation() const {
    auto it = std::find_if(xdata.begin(), xdata.end(), [](const RawTag& tag) {
        return tag.code == 1001 && text::iequals(text::trim(tag.value), "acadannopo");
    });
    if (it == xdata.end()) return false;
    for (++it; it != xdata.end(); ++it) {
        if (it->code == 1001) return false;
        if (it->code == 1070) {
            const std::optional<std::int64_t> v = text::parse_i64(text::trim(it->value));
            return v && *v != 0;
        }
    }
    return false;
}

namespace extents {

bool is_blank_text(std::string_view text) {
    // "\~" stands for a space, so the text is blank when every stretch
    // between those codes is white space alone.
    constexpr std::string_view kNbsp = "\\~";
    for (;;) {
        const std::size_t at = text.find(kNbsp);
        if (!text::trim(text.substr(0, at)).empty()) return false;
        if (at == std::string_view::npos) return true;
        text.remove_prefix(at + kNbsp.size());
    }
}

Extents text_estimate(const Text& text, std::uint64_t chars) {
    const double h = text.height;
    const double n = static_cast<double>(std::max<std::uint64_t>(chars, 1));
    const double factor = std::isnan(text.width_factor) ? 0.01 : std::max(std::abs(text.width_factor), 0.01);
    const double w = n * 0.9 * h * factor;

    using H = TextHAlign;
    using V = TextVAlign;
    const bool from_insert = (text.halign == H::Left && text.valign == V::Baseline) ||
                             text.halign == H::Aligned || text.halign == H::Fit;
    const Vec2 anchor = !from_insert && text.align_pt ? text.align_pt->xy() : text.insert.xy();

    double d = 0.0;
    switch (text.halign) {
        case H::Left: case H::Aligned: case H::Fit: d = 0.0; break;
        case H::Center: case H::Middle: d = -w / 2.0; break;
        case H::Right: d = -w; break;
    }
    double u = 0.0;
    if (text.halign == H::Middle) {
        u = -h / 2.0;
    } else {
        switch (text.valign) {
            case V::Baseline: u = 0.0; break;
            case V::Bottom: u = h / 3.0; break;
            case V::Middle: u = -h / 2.0; break;
            case V::Top: u = -h; break;
        }
    }
    return placed_box(anchor, text.rotation, d, u, w, h);
}

Extents mtext_estimate(const MText& mtext) {
    const double h = mtext.height;
    constexpr std::string_view kBreak = "\\P";
    std::string_view rest = mtext.contents;
    std::size_t lines = 1;
    std::size_t longest = 0;
    for (;;) {
        const std::size_t at = rest.find(kBreak);
        longest = std::max(longest, text::char_count(rest.substr(0, at)));
        if (at == std::string_view::npos) break;
        ++lines;
        rest.remove_prefix(at + kBreak.size());
    }

    const double estimate_w = 0.8 * h * static_cast<double>(longest);
    double height = 1.66 * h * static_cast<double>(lines);
    double width = mtext.width > 0.0 ? std::fmin(mtext.width, estimate_w) : estimate_w;

    if (mtext.width > 0.0 && mtext.columns) {
        const MTextColumns& cols = *mtext.columns;
        const double count = static_cast<double>(cols.count);
        width = std::fmax(count - 1.0, 0.0) * std::fmax(cols.gutter, 0.0) + mtext.width * std::fmax(count, 1.0);
        if (!cols.heights.empty()) {
            double m = cols.height;
            for (const double v : cols.heights) m = std::fmax(m, v);
            if (m > 0.0) height = m;
        } else if (cols.height > 0.0) {
            height = cols.height;
        }
    }

    double x0 = 0.0;
    double top = 0.0;
    switch (mtext.attach) {
        case 2: case 5: case 8: x0 = -width / 2.0; break;
        case 3: case 6: case 9: x0 = -width; break;
        default: break;
    }
    switch (mtext.attach) {
        case 4: case 5: case 6: top = height / 2.0; break;
        case 7: case 8: case 9: top = height; break;
        default: break;
    }
    return placed_box(mtext.insert.xy(), mtext.rotation, x0, top - height, width, height);
}

}  // namespace extents
}  // namespace plandrix::doc
