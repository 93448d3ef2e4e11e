// Raster image, multiline and leader records.

#include <algorithm>
#include <cmath>

#include "io/dxf_read/entity_read.hpp"

namespace plandrix::io::dxf_read {

namespace {

std::uint8_t clamp_percent(std::optional<std::int64_t> v, std::uint8_t fallback) {
    if (!v) return fallback;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(*v, 0, 100));
}

struct RawMLineVertex {
    doc::Vec3 p;
    doc::Vec3 dir;
    doc::Vec3 miter;
    std::vector<std::vector<double>> lists;
};

}  // namespace

std::vector<doc::Vec2> image_clip_points(Groups g) {
    std::vector<double> xs;
    std::vector<double> ys;
    for (const dxf::Group& grp : g) {
        if (grp.code == 14 && xs.size() < 100000) xs.push_back(real_of(grp));
        else if (grp.code == 24 && ys.size() < 100000) ys.push_back(real_of(grp));
    }
    std::vector<doc::Vec2> out;
    const std::size_t n = std::min({xs.size(), ys.size(), std::size_t{100000}});
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(doc::Vec2{xs[i], ys[i]});
    return out;
}

doc::Image read_image(Groups all) {
    const Groups g = all.subspan(find_marker(all, "AcDbRasterImage").value_or(0));
    doc::Image im;
    im.clip = image_clip_points(g);
    if (group_int_opt(g, 71).value_or(0) == 1 && im.clip.size() > 2) im.clip.resize(2);
    im.insert = group_point(g, 10);
    im.u = group_point(g, 11);
    im.v = group_point(g, 12);
    im.size = doc::Vec2{group_real_or(g, 13, 1.0), group_real_or(g, 23, 1.0)};
    im.clipping = group_int_opt(g, 280).value_or(0) != 0;
    const std::optional<std::int64_t> display = group_int_opt(g, 70);
    im.display = (display && *display >= 0 && *display <= 65535) ? static_cast<std::uint16_t>(*display) : 7;
    im.brightness = clamp_percent(group_int_opt(g, 281), 50);
    im.contrast = clamp_percent(group_int_opt(g, 282), 50);
    im.fade = clamp_percent(group_int_opt(g, 283), 0);
    im.pixel_size = doc::Vec2{1.0, 1.0};
    im.resolution_units = 0;
    return im;
}

doc::MLine read_mline(Groups all) {
    const Groups g = all.subspan(find_marker(all, "AcDbMline").value_or(0));
    constexpr std::size_t kMaxVertices = 100000;
    constexpr std::size_t kMaxLists = 16;
    constexpr std::size_t kMaxParams = 2002;
    doc::MLine m;
    std::string style = "STANDARD";
    bool has_style = false;
    double scale = 1.0;
    std::vector<RawMLineVertex> verts;
    std::vector<double>* list = nullptr;
    for (const dxf::Group& grp : g) {
        const std::int32_t c = grp.code;
        if (c == 2) {
            style = text_of(grp);
            has_style = true;
        } else if (c == 11) {
            list = nullptr;
            if (verts.size() >= kMaxVertices) break;
            verts.push_back(RawMLineVertex{doc::Vec3{real_of(grp), 0.0, 0.0}, {}, {}, {}});
        } else if (!verts.empty() && (c == 21 || c == 31 || c == 12 || c == 22 || c == 32 || c == 13 || c == 23 ||
                                      c == 33)) {
            RawMLineVertex& v = verts.back();
            const double r = real_of(grp);
            switch (c) {
                case 21: v.p.y = r; break;
                case 31: v.p.z = r; break;
                case 12: v.dir.x = r; break;
                case 22: v.dir.y = r; break;
                case 32: v.dir.z = r; break;
                case 13: v.miter.x = r; break;
                case 23: v.miter.y = r; break;
                default: v.miter.z = r; break;
            }
        } else if (c == 74) {
            list = nullptr;
            if (!verts.empty() && verts.back().lists.size() < kMaxLists) {
                verts.back().lists.emplace_back();
                list = &verts.back().lists.back();
            }
        } else if (c == 41) {
            if (list != nullptr && list->size() < kMaxParams) list->push_back(real_of(grp));
        } else if (c == 40) {
            scale = real_of(grp);
        } else if (c == 70) {
            const std::int64_t j = int_of(grp);
            m.justification = j == 1 ? doc::MLineJustification::Zero
                              : j == 2 ? doc::MLineJustification::Bottom
                                       : doc::MLineJustification::Top;
        } else if (c == 71) {
            const std::int64_t f = int_of(grp);
            m.closed = (f & 2) != 0;
            m.no_start_caps = (f & 4) != 0;
            m.no_end_caps = (f & 8) != 0;
        }
    }
    (void)has_style;
    m.style = style;
    m.scale = scale;
    // Orientation from the first vertex.
    doc::Vec2 d{1.0, 0.0};
    doc::Vec2 mi;
    if (!verts.empty()) {
        const doc::Vec2 dv = verts[0].dir.xy();
        if (dv.length() > 0.0) {
            d = dv * (1.0 / dv.length());
        } else if (verts.size() > 1) {
            const doc::Vec2 step = verts[1].p.xy() - verts[0].p.xy();
            if (step.length() > 0.0) d = step * (1.0 / step.length());
        }
        const doc::Vec2 mv = verts[0].miter.xy();
        mi = mv.length() > 0.0 ? mv * (1.0 / mv.length()) : doc::Vec2{-d.y, d.x};
    } else {
        mi = doc::Vec2{-d.y, d.x};
    }
    const double orientation = d.x * mi.y - d.y * mi.x;
    const double s = std::fabs(scale) <= 1e-12 ? 1.0 : scale;
    doc::MLineStyle def = doc::MLineStyle::standard();
    def.name = style;
    def.elements.clear();
    const std::size_t count = verts.empty() || verts[0].lists.empty() ? 1 : std::min(verts[0].lists.size(), kMaxLists);
    for (std::size_t i = 0; i < count; ++i) {
        double first = 0.0;
        if (!verts.empty() && i < verts[0].lists.size() && !verts[0].lists[i].empty()) first = verts[0].lists[i][0];
        double offset = first * orientation / s;
        if (!std::isfinite(offset)) offset = 0.0;
        doc::MLineElement e;
        e.offset = offset;
        e.color = doc::Color::by_layer();
        e.linetype = "ByLayer";
        def.elements.push_back(std::move(e));
    }
    m.def = std::move(def);
    for (const RawMLineVertex& v : verts) {
        doc::MLineVertex out;
        out.p = v.p;
        for (std::size_t i = 0; i < v.lists.size(); ++i) {
            const std::vector<double>& l = v.lists[i];
            if (l.size() < 2) continue;
            const double f = l[1];
            const auto add = [&](double a, double b) {
                if (out.cuts.size() >= 1000 || !(b > a)) return;
                out.cuts.push_back(doc::MLineCut{i, a, b});
            };
            if (f > 1e-12) add(0.0, f);
            for (std::size_t k = 2; k < l.size(); k += 2) {
                if (k + 1 < l.size()) add(l[k] + f, l[k + 1] + f);
                else add(l[k] + f, 1e12);
            }
        }
        m.vertices.push_back(std::move(out));
    }
    return m;
}

std::vector<doc::Vec3> leader_vertices(Groups g) {
    std::vector<doc::Vec3> out;
    bool seen20 = false, seen30 = false;
    for (const dxf::Group& grp : g) {
        if (grp.code == 10) {
            out.push_back(doc::Vec3{real_of(grp), 0.0, 0.0});
            seen20 = seen30 = false;
        } else if (grp.code == 20 && !out.empty() && !seen20) {
            out.back().y = real_of(grp);
            seen20 = true;
        } else if (grp.code == 30 && !out.empty() && !seen30) {
            out.back().z = real_of(grp);
            seen30 = true;
        }
    }
    return out;
}

}  // namespace plandrix::io::dxf_read
