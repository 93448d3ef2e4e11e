// The common properties of entity records and their plot style.

#include <cmath>

#include "io/dxf_read/entity_read.hpp"

namespace plandrix::io::dxf_read {

namespace {

doc::Color color_from_62(std::int64_t v) {
    if (v < 0) return doc::Color::by_layer();
    const std::int64_t m = v % 65536;
    if (m == 0) return doc::Color::by_block();
    if (m <= 255) return doc::Color::index(static_cast<std::uint8_t>(m));
    return doc::Color::by_layer();
}

doc::Color true_color(std::int64_t v) {
    return doc::Color::true_color(doc::Rgb{static_cast<std::uint8_t>((v >> 16) & 0xFF),
                                           static_cast<std::uint8_t>((v >> 8) & 0xFF),
                                           static_cast<std::uint8_t>(v & 0xFF)});
}

doc::Lineweight lineweight_from(std::int64_t v) {
    const auto w = static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF));
    doc::Lineweight lw;
    if (w == -3) lw.value = doc::Lineweight::Default{};
    else if (w == -2) lw.value = doc::Lineweight::ByBlock{};
    else if (w >= 0 && w <= 211) lw.value = doc::Lineweight::Mm100{static_cast<std::uint16_t>(w)};
    return lw;
}

doc::Transparency transparency_from(std::int64_t t) {
    doc::Transparency out;
    const std::int64_t kind = (t >> 24) & 0xFF;
    if (kind == 2) {
        const std::int64_t alpha = t & 0xFF;
        std::int64_t pct = 100 - (alpha * 100 + 127) / 255;
        if (pct > 90) pct = 90;
        out.value = doc::Transparency::Percent{static_cast<std::uint8_t>(pct)};
    } else if (kind == 1) {
        out.value = doc::Transparency::ByBlock{};
    }
    return out;
}

}  // namespace

doc::Common read_common(Groups groups) {
    doc::Common c;
    // The common range: up to the first 101 group, or (when the record has an
    // AcDbEntity marker) the first 100 group of another subclass.
    bool has_entity_marker = false;
    {
        bool in_app = false;
        for (const dxf::Group& g : groups) {
            if (g.code == 102) {
                in_app = g.value.raw_text().starts_with('{');
                continue;
            }
            if (!in_app && g.code == 100 && text_is(g, "AcDbEntity")) {
                has_entity_marker = true;
                break;
            }
        }
    }
    bool seen8 = false, seen6 = false, seen62 = false, seen420 = false, seen370 = false, seen48 = false,
         seen60 = false, seen440 = false;
    bool in_app = false;
    for (const dxf::Group& g : groups) {
        if (g.code == 102) {
            in_app = g.value.raw_text().starts_with('{');
            continue;
        }
        if (in_app) continue;
        if (g.code == 101) break;
        if (g.code == 100 && has_entity_marker && !text_is(g, "AcDbEntity")) break;
        switch (g.code) {
            case 8:
                if (!seen8) c.layer = text_of(g), seen8 = true;
                break;
            case 6:
                if (!seen6) c.linetype = text_of(g), seen6 = true;
                break;
            case 62:
                if (!seen62) {
                    seen62 = true;
                    if (!seen420) c.color = color_from_62(int_of(g));
                }
                break;
            case 420:
                if (!seen420) c.color = true_color(int_of(g)), seen420 = true;
                break;
            case 370:
                if (!seen370) c.lineweight = lineweight_from(int_of(g)), seen370 = true;
                break;
            case 48:
                if (!seen48) {
                    seen48 = true;
                    const double v = real_of(g);
                    c.ltscale = v > 0.0 ? v : 1.0;
                }
                break;
            case 60:
                if (!seen60) c.visible = int_of(g) != 1, seen60 = true;
                break;
            case 440:
                if (!seen440) c.transparency = transparency_from(int_of(g)), seen440 = true;
                break;
            default:
                break;
        }
    }
    // Thickness and extrusion: anywhere in the record.
    bool s39 = false, s210 = false, s220 = false, s230 = false;
    for (const dxf::Group& g : groups) {
        switch (g.code) {
            case 39:
                if (!s39) c.thickness = real_of(g), s39 = true;
                break;
            case 210:
                if (!s210) c.extrusion.x = real_of(g), s210 = true;
                break;
            case 220:
                if (!s220) c.extrusion.y = real_of(g), s220 = true;
                break;
            case 230:
                if (!s230) c.extrusion.z = real_of(g), s230 = true;
                break;
            default:
                break;
        }
    }
    return c;
}

std::optional<std::string> read_plot_style(Groups groups, const HandleNames& plot_style_names) {
    bool inside = false;
    bool by_block = false;
    for (const dxf::Group& g : groups) {
        if (g.code == 100) {
            if (inside) break;
            if (text_is(g, "AcDbEntity")) inside = true;
            continue;
        }
        if (!inside) continue;
        if (g.code == 390) {
            const auto it = plot_style_names.find(ascii_upper(trimmed_text(g)));
            if (it == plot_style_names.end()) return std::nullopt;
            return it->second;
        }
        if (g.code == 380) by_block = int_of(g) == 1;
    }
    if (by_block) return std::string("ByBlock");
    return std::nullopt;
}

}  // namespace plandrix::io::dxf_read
