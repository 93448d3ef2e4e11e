#include "io/dxf_write/tables.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "doc/text.hpp"
#include "fonts/font.hpp"
#include "io/dxf_write/dimstyle_table.hpp"
#include "io/dxf_write/payloads.hpp"
#include "io/payload/array_params.hpp"
#include "io/payload/kept.hpp"

namespace plandrix::io::dxf_write {

namespace {

constexpr double kDegPerRad = 57.29577951308232;

bool has_bar(std::string_view name) { return name.find('|') != std::string_view::npos; }

// One text or shape element of a linetype waiting for its style's handle.
struct StyleFixup {
    std::optional<std::string> style;
    std::size_t position = 0;  // of the placeholder 340 group
    bool shape = false;        // an element without text
};

void write_ltype_table(GroupWriter& w, WritePlan& plan, const doc::Document& document,
                       NameHandleMap& linetypes, std::vector<StyleFixup>& fixups) {
    const std::string table = w.table_head("LTYPE", static_cast<std::int64_t>(document.linetypes.size()));
    for (const doc::Linetype& lt : document.linetypes) {
        const std::string handle = w.record_head("LTYPE", table, "AcDbLinetypeTableRecord");
        const std::string key = GroupWriter::upper(lt.name);
        linetypes.try_emplace(key, handle);
        plan.linetype_handles.try_emplace(key, handle);
        w.text(2, lt.name);
        w.integer(70, has_bar(lt.name) ? 48 : 0);
        w.text(3, lt.description);
        w.integer(72, 65);
        w.integer(73, static_cast<std::int64_t>(lt.pattern.size()));
        double total = 0.0;
        for (const doc::LinetypeElement& e : lt.pattern) total += std::fabs(e.length);
        w.real(40, total);
        for (const doc::LinetypeElement& e : lt.pattern) {
            w.real(49, e.length);
            if (!e.text && !e.shape) {
                w.integer(74, 0);
                continue;
            }
            const bool text = e.text.has_value();
            w.integer(74, (text ? 2 : 4) + (e.absolute ? 1 : 0));
            w.integer(75, text ? 0 : static_cast<std::int64_t>(*e.shape));
            fixups.push_back({e.style, w.groups.size(), !text});
            w.text(340, "0");
            w.real(46, e.scale);
            w.real(50, e.rotation);
            w.real(44, e.offset.x);
            w.real(45, e.offset.y);
            if (text) w.text(9, *e.text);
        }
    }
    w.end_table();
}

}  // namespace

double normalised_twist(double twist) {
    if (!std::isfinite(twist)) return 0.0;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    double t = std::fmod(twist, kTwoPi);
    if (t < 0.0) t += kTwoPi;
    return t >= kTwoPi ? 0.0 : t;
}

std::int64_t layer_color_number(const doc::Layer& layer) {
    const std::int64_t n = std::visit(
        [](const auto& c) -> std::int64_t {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, doc::Color::ByLayer>) return 255;
            else if constexpr (std::is_same_v<T, doc::Color::ByBlock>) return 1;
            else if constexpr (std::is_same_v<T, doc::Color::Index>)
                return std::clamp<std::int64_t>(c.index, 1, 255);
            else return c.rgb.nearest_index();
        },
        layer.color.value());
    return layer.on ? n : -n;
}

namespace {

void write_layer_table(GroupWriter& w, const doc::Document& document) {
    const std::string table = w.table_head("LAYER", static_cast<std::int64_t>(document.layers.size()));
    for (const doc::Layer& layer : document.layers) {
        const std::string handle = w.record_head("LAYER", table, "AcDbLayerTableRecord");
        w.layer_handles[GroupWriter::upper(layer.name)] = handle;
        w.text(2, layer.name);
        w.integer(70, (layer.frozen ? 1 : 0) | (layer.vp_freeze_new ? 2 : 0) |
                          (layer.locked ? 4 : 0) | (has_bar(layer.name) ? 48 : 0));
        w.integer(62, layer_color_number(layer));
        if (const auto* t = std::get_if<doc::Color::True>(&layer.color.value()))
            w.integer(420, t->rgb.r * 65536 + t->rgb.g * 256 + t->rgb.b);
        w.text(6, layer.linetype);
        if (!layer.plot) w.integer(290, 0);
        const std::int64_t lw = std::visit(
            [](const auto& v) -> std::int64_t {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, doc::Lineweight::ByLayer>) return -1;
                else if constexpr (std::is_same_v<T, doc::Lineweight::ByBlock>) return -2;
                else if constexpr (std::is_same_v<T, doc::Lineweight::Default>) return -3;
                else return std::min<std::int64_t>(v.value, 211);
            },
            layer.lineweight.value);
        w.integer(370, lw);
        auto style = w.plot_style_handles.find(GroupWriter::upper(dxf::trim(layer.plot_style)));
        if (style == w.plot_style_handles.end()) style = w.plot_style_handles.find("NORMAL");
        if (style != w.plot_style_handles.end()) w.text(390, style->second);
        if (layer.transparency != 0) {
            const std::int64_t t = std::min<std::int64_t>(layer.transparency, 90);
            w.text(1001, "AcCmTransparency");
            w.integer(1071, 0x02000000 + (100 - t) * 255 / 100);
        }
        if (!layer.description.empty()) {
            w.text(1001, "AcAecLayerStandard");
            w.text(1000, "");
            w.xdata_string(layer.description);
        }
    }
    w.end_table();
}

void write_style_table(GroupWriter& w, WritePlan& plan, const doc::Document& document,
                       const std::vector<StyleFixup>& fixups) {
    // Shape files named by shape elements that are no text style get a
    // record of their own.
    std::vector<std::string> shape_files;
    for (const StyleFixup& f : fixups) {
        if (!f.shape) continue;
        const std::string name(dxf::trim(f.style.value_or("")));
        if (name.empty()) continue;
        auto same = [&](std::string_view other) { return doc::text::iequals(name, other); };
        if (std::any_of(document.text_styles.begin(), document.text_styles.end(),
                        [&](const doc::TextStyle& s) { return same(s.name); }) ||
            std::any_of(shape_files.begin(), shape_files.end(), same))
            continue;
        shape_files.push_back(name);
    }

    const std::string table = w.table_head(
        "STYLE", static_cast<std::int64_t>(document.text_styles.size() + shape_files.size()));
    for (const doc::TextStyle& style : document.text_styles) {
        const std::string handle = w.record_head("STYLE", table, "AcDbTextStyleTableRecord");
        plan.text_style_handles.try_emplace(GroupWriter::upper(style.name), handle);
        w.text(2, style.name);
        w.integer(70, style.vertical ? 4 : 0);
        w.real(40, style.height);
        w.real(41, style.width_factor);
        w.real(50, style.oblique * kDegPerRad);
        w.integer(71, (style.backwards ? 2 : 0) + (style.upside_down ? 4 : 0));
        w.real(42, 0.2);
        std::string font = style.font;
        if (style.font == "Plandrix Stroke") {
            font = "txt";
        } else if (document.fonts_as_files) {
            if (auto file = fonts::parse_style_words(style.font)) font = std::string(*file);
        }
        w.text(3, font);
        w.text(4, style.big_font);
        if (style.annotative) w.annotative_xdata();
        if (font != style.font) {
            w.text(1001, "PLANDRIX");
            w.text(1000, "FONT");
            w.xdata_string(style.font);
        }
    }
    NameHandleMap shape_styles;
    for (const std::string& file : shape_files) {
        const std::string handle = w.record_head("STYLE", table, "AcDbTextStyleTableRecord");
        shape_styles.try_emplace(GroupWriter::upper(file), handle);
        w.text(2, "");
        w.integer(70, 1);
        w.real(40, 0.0);
        w.real(41, 1.0);
        w.real(50, 0.0);
        w.integer(71, 0);
        w.real(42, 0.2);
        w.text(3, file);
        w.text(4, "");
    }
    w.end_table();

    std::string fallback = "0";
    if (auto h = plan.text_style_handle("Standard")) fallback = *h;
    else if (!document.text_styles.empty())
        if (auto h2 = plan.text_style_handle(document.text_styles.front().name)) fallback = *h2;
    for (const StyleFixup& f : fixups) {
        if (f.position >= w.groups.size()) continue;
        const std::string name(dxf::trim(f.style.value_or("")));
        std::optional<std::string> found;
        if (f.shape) {
            const auto it = shape_styles.find(GroupWriter::upper(name));
            if (it != shape_styles.end()) found = it->second;
        }
        if (!found) found = plan.text_style_handle(name);
        w.groups[f.position] = dxf::Group(340, dxf::Value::text(found.value_or(fallback)));
    }
}

void write_view_table(GroupWriter& w, const doc::Document& document) {
    const std::string table = w.table_head("VIEW", static_cast<std::int64_t>(document.views.size()));
    for (const doc::NamedView& view : document.views) {
        w.record_head("VIEW", table, "AcDbViewTableRecord");
        w.text(2, view.name);
        w.integer(70, view.layout ? 1 : 0);
        w.real(40, view.height);
        const double t = normalised_twist(view.twist);
        double x = view.center.x * std::cos(t) - view.center.y * std::sin(t);
        double y = view.center.x * std::sin(t) + view.center.y * std::cos(t);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            x = view.center.x;
            y = view.center.y;
        }
        w.point2(10, x, y);
        w.real(41, view.width);
        w.point3(11, {0.0, 0.0, 1.0});
        w.point3(12, {0.0, 0.0, 0.0});
        w.real(42, 50.0);
        w.real(43, 0.0);
        w.real(44, 0.0);
        w.real(50, t * kDegPerRad);
        w.integer(71, 0);
        w.integer(281, 0);
        w.integer(72, 0);
        const bool layout = view.layout && !view.layout->empty();
        if (view.layer_state || layout) {
            w.text(1001, "PLANDRIX");
            if (view.layer_state) {
                w.text(1000, "LAYERSTATE");
                w.xdata_string(*view.layer_state);
            }
            if (layout) {
                w.text(1000, "LAYOUT");
                w.xdata_string(*view.layout);
            }
        }
    }
    w.end_table();
}

void write_ucs_table(GroupWriter& w, const doc::Document& document) {
    const std::string table = w.table_head("UCS", static_cast<std::int64_t>(document.ucss.size()));
    for (const doc::Ucs& ucs : document.ucss) {
        w.record_head("UCS", table, "AcDbUCSTableRecord");
        w.text(2, ucs.name);
        w.integer(70, 0);
        w.point3(10, ucs.origin);
        w.point3(11, ucs.x_axis);
        w.point3(12, ucs.y_axis);
        w.integer(79, 0);
        w.real(146, 0.0);
    }
    w.end_table();
}

void write_appid_table(GroupWriter& w) {
    static constexpr std::string_view kApps[] = {"ACAD", "PLANDRIX", "AcadAnnotative",
                                                 "AcCmTransparency", "AcAecLayerStandard"};
    const std::string table = w.table_head("APPID", 5);
    for (std::string_view app : kApps) {
        w.record_head("APPID", table, "AcDbRegAppTableRecord");
        w.text(2, std::string(app));
        w.integer(70, 0);
    }
    w.end_table();
}

}  // namespace

NameHandleMap write_tables(GroupWriter& w, WritePlan& plan, const doc::Document& document,
                           const geom::Extents& model_extents, dxf::DxfVersion version) {
    w.text(0, "SECTION");
    w.text(2, "TABLES");
    write_vport_table(w, document, model_extents);
    NameHandleMap linetypes;
    std::vector<StyleFixup> fixups;
    write_ltype_table(w, plan, document, linetypes, fixups);
    write_layer_table(w, document);
    write_style_table(w, plan, document, fixups);
    write_view_table(w, document);
    write_ucs_table(w, document);
    write_appid_table(w);
    write_dimstyle_table(w, plan, document, version);
    return linetypes;
}

void write_block_record_table(GroupWriter& w, const SavePrep& prep,
                              const std::vector<std::string>& layout_handles) {
    const std::size_t count = 1 + prep.layout_blocks.size() + prep.user_blocks.size() +
                              prep.dimension_blocks.size() + prep.arrowhead_blocks.size() +
                              prep.table_blocks.size();
    const std::string table = w.table_head("BLOCK_RECORD", static_cast<std::int64_t>(count));
    auto head = [&](const std::string& handle, const std::string& name, const std::string& layout) {
        w.text(0, "BLOCK_RECORD");
        w.text(5, handle);
        w.text(330, table);
        w.text(100, "AcDbSymbolTableRecord");
        w.text(100, "AcDbBlockTableRecord");
        w.text(2, name);
        w.text(340, layout);
    };
    auto layout_at = [&](std::size_t i) { return i < layout_handles.size() ? layout_handles[i] : std::string("0"); };
    head(prep.model_space_handle, "*Model_Space", layout_at(0));
    for (std::size_t i = 0; i < prep.layout_blocks.size(); ++i)
        head(prep.layout_blocks[i].handle, prep.layout_blocks[i].name, layout_at(i + 1));
    for (const UserBlockRecord& r : prep.user_blocks) {
        head(r.handle, r.name, "0");
        w.integer(70, r.block->units);
        w.integer(280, r.block->explodable ? 1 : 0);
        std::optional<std::string> own;
        if (r.block->array) own = payload::serialize(*r.block->array);
        if (const auto text = payload::text_for_save(prep.document.kept_payloads, payload::kept_array_key(r.block->name),
                                                     std::move(own))) {
            w.text(1001, "PLANDRIX");
            for (const auto& [code, piece] : array_xdata_text(*text)) w.text(code, piece);
        }
    }
    for (const auto* list : {&prep.dimension_blocks, &prep.arrowhead_blocks, &prep.table_blocks})
        for (const GeneratedBlock& b : *list) head(b.handle, b.name, "0");
    w.end_table();
}

}  // namespace plandrix::io::dxf_write
