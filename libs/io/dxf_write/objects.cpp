#include "io/dxf_write/objects.hpp"

#include <algorithm>
#include <cmath>

#include "io/dxf_write/entity_writer.hpp"
#include "io/dxf_write/payloads.hpp"
#include "io/payload/cell_styles.hpp"
#include "io/payload/kept.hpp"

namespace plandrix::io::dxf_write {

namespace {

// 0 type, 5 handle, and the reactor list naming only the owner, then 330
// owner: the head most owned objects share.
void owned_head(GroupWriter& w, std::string_view type, std::string_view handle, std::string_view owner) {
    w.text(0, std::string(type));
    w.text(5, std::string(handle));
    w.control_group("ACAD_REACTORS", 330, {std::string(owner)});
    w.text(330, std::string(owner));
}

// A dictionary without reactors: 0, 5, 330 owner, 100, 281 1, entries.
void plain_dictionary(GroupWriter& w, std::string_view handle, std::string_view owner,
                      const std::vector<std::pair<std::string, std::string>>& entries) {
    w.text(0, "DICTIONARY");
    w.text(5, std::string(handle));
    w.text(330, std::string(owner));
    w.text(100, "AcDbDictionary");
    w.integer(281, 1);
    for (const auto& [name, h] : entries) {
        w.text(3, name);
        w.text(350, h);
    }
}

void write_mline_styles(GroupWriter& w, const WritePlan& ctx, std::string_view root) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [style, handle] : ctx.mline_styles) entries.emplace_back(std::string(dxf::trim(style.name)), handle);
    plain_dictionary(w, ctx.mline_style_dict_handle, root, entries);

    for (const auto& [style, handle] : ctx.mline_styles) {
        owned_head(w, "MLINESTYLE", handle, ctx.mline_style_dict_handle);
        w.text(100, "AcDbMlineStyle");
        w.text(2, std::string(dxf::trim(style.name)));
        std::int64_t flags = 0;
        if (style.fill) flags += 1;
        if (style.joints) flags += 2;
        if (style.start_caps.line) flags += 16;
        if (style.start_caps.inner_arcs) flags += 32;
        if (style.start_caps.outer_arc) flags += 64;
        if (style.end_caps.line) flags += 256;
        if (style.end_caps.inner_arcs) flags += 512;
        if (style.end_caps.outer_arc) flags += 1024;
        w.integer(70, flags);
        w.text(3, style.description);
        w.integer(62, style.fill ? color_number(*style.fill) : 256);
        w.real(51, to_degrees(style.start_caps.angle));
        w.real(52, to_degrees(style.end_caps.angle));
        w.integer(71, static_cast<std::int64_t>(style.elements.size()));
        for (const auto& e : style.elements) {
            w.real(49, e.offset);
            w.integer(62, color_number(e.color));
            std::string lt;
            if (dxf::trim(e.linetype).empty()) {
                lt = "BYLAYER";
            } else {
                const std::string up = GroupWriter::upper(e.linetype);
                lt = (up == "BYLAYER" || up == "BYBLOCK") ? up : e.linetype;
            }
            w.text(6, lt);
        }
    }
}

void write_own_entries(GroupWriter& w, const std::vector<OwnEntry>& entries, std::string_view root) {
    for (const OwnEntry& e : entries) {
        owned_head(w, "XRECORD", e.handle, root);
        w.text(100, "AcDbXrecord");
        w.integer(280, 1);
        for (const auto& s : e.strings) w.text(1, s);
    }
}

void write_dim_assocs(GroupWriter& w, const WritePlan& ctx) {
    std::vector<std::pair<std::uint64_t, const DimAssocPlan*>> sorted;
    for (const auto& [h, plan] : ctx.dim_assoc) sorted.emplace_back(h, &plan);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [h, plan] : sorted) {
        const std::string d = GroupWriter::handle_text(h);
        owned_head(w, "DICTIONARY", plan->xdict_handle, d);
        w.text(100, "AcDbDictionary");
        w.integer(280, 1);
        w.integer(281, 1);
        w.text(3, "ACAD_DIMASSOC");
        w.text(360, plan->assoc_handle);

        owned_head(w, "DIMASSOC", plan->assoc_handle, plan->xdict_handle);
        w.text(100, "AcDbDimAssoc");
        w.text(330, d);
        w.integer(90, plan->flags);
        w.integer(70, 0);
        w.integer(71, 0);
        for (const PointRefPlan& r : plan->refs) {
            w.text(1, "AcDbOsnapPointRef");
            w.integer(72, r.osnap_type);
            w.text(331, GroupWriter::handle_text(r.object));
            w.integer(73, r.gs_marker > 0 ? 2 : 0);
            w.integer(91, r.gs_marker);
            w.text(301, "");
            w.real(40, r.parameter);
            w.point3(10, r.point);
            if (r.second_object) {
                w.text(332, GroupWriter::handle_text(*r.second_object));
                w.integer(74, 0);
                w.integer(92, 0);
                w.text(302, "");
            }
            w.integer(75, 0);
        }
    }
}

void write_images(GroupWriter& w, const WritePlan& ctx, std::string_view root) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& d : ctx.image_defs) entries.emplace_back(d.name, d.handle);
    plain_dictionary(w, ctx.image_dict_handle, root, entries);
    for (const ImageDefPlan& d : ctx.image_defs) {
        std::vector<std::string> reactors{ctx.image_dict_handle};
        for (const auto& r : d.reactors) reactors.push_back(r.handle);
        w.text(0, "IMAGEDEF");
        w.text(5, d.handle);
        w.control_group("ACAD_REACTORS", 330, reactors);
        w.text(330, ctx.image_dict_handle);
        w.text(100, "AcDbRasterImageDef");
        w.integer(90, 0);
        w.text(1, d.path);
        w.real(10, d.size[0]);
        w.real(20, d.size[1]);
        w.real(11, d.pixel_size[0]);
        w.real(21, d.pixel_size[1]);
        w.integer(280, 1);
        w.integer(281, d.resolution_units);
        for (const auto& r : d.reactors) {
            const std::string image = GroupWriter::handle_text(r.image);
            w.text(0, "IMAGEDEF_REACTOR");
            w.text(5, r.handle);
            w.text(330, image);
            w.text(100, "AcDbRasterImageDefReactor");
            w.integer(90, 2);
            w.text(330, image);
        }
    }
    owned_head(w, "RASTERVARIABLES", ctx.image_vars_handle, root);
    w.text(100, "AcDbRasterVariables");
    w.integer(90, 0);
    w.integer(70, 1);
    w.integer(71, 1);
    w.integer(72, 0);
}

}  // namespace

std::int64_t color_number(const doc::Color& color) {
    return std::visit(
        [](const auto& c) -> std::int64_t {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, doc::Color::ByLayer>) return 256;
            else if constexpr (std::is_same_v<C, doc::Color::ByBlock>) return 0;
            else if constexpr (std::is_same_v<C, doc::Color::Index>) return c.index;
            else return nearest_index_color(c.rgb);
        },
        color.value());
}

std::vector<std::optional<std::string>> allocate_group_handles(GroupWriter& w,
                                                               const std::vector<doc::ObjectGroup>& groups) {
    std::vector<std::optional<std::string>> out;
    out.reserve(groups.size());
    for (const auto& g : groups) out.push_back(g.name.empty() ? std::nullopt : std::optional(w.take_handle()));
    return out;
}

void write_group(GroupWriter& w, const doc::ObjectGroup& group, std::string_view handle, std::string_view owner,
                 const std::unordered_set<std::string>& written) {
    owned_head(w, "GROUP", handle, owner);
    w.text(100, "AcDbGroup");
    w.text(300, group.description);
    w.integer(70, !group.name.empty() && group.name.front() == '*' ? 1 : 0);
    w.integer(71, group.selectable ? 1 : 0);
    for (const doc::Handle& m : group.members) {
        std::string text = GroupWriter::handle_text(m.value);
        if (written.contains(text)) w.text(340, std::move(text));
    }
}

void write_mleader_style(GroupWriter& w, const doc::MLeaderStyle& s, std::string_view handle, std::string_view owner,
                         const std::optional<std::string>& linetype_handle,
                         const std::optional<std::string>& text_style_handle) {
    constexpr std::int64_t kByBlockColor = -1056964608;
    owned_head(w, "MLEADERSTYLE", handle, owner);
    w.text(100, "AcDbMLeaderStyle");
    w.integer(179, 2);
    w.integer(170, 2);
    w.integer(171, 1);
    w.integer(172, 0);
    w.integer(90, 2);
    w.real(40, 0.0);
    w.real(41, 0.0);
    w.integer(173, 1);
    w.integer(91, kByBlockColor);
    if (linetype_handle) w.text(340, *linetype_handle);
    w.integer(92, -2);
    w.integer(290, 1);
    w.real(42, s.landing_gap);
    w.integer(291, 1);
    w.real(43, s.dogleg);
    w.text(3, "");
    w.real(44, s.arrow_size);
    w.text(300, "");
    if (text_style_handle) w.text(342, *text_style_handle);
    w.integer(174, 1);
    w.integer(178, 1);
    w.integer(175, 1);
    w.integer(176, 0);
    w.integer(93, kByBlockColor);
    w.real(45, s.text_height);
    w.integer(292, 0);
    w.integer(297, 0);
    w.real(46, 4.0);
    w.integer(94, kByBlockColor);
    w.real(47, 1.0);
    w.real(49, 1.0);
    w.real(140, 1.0);
    w.integer(293, 1);
    w.real(141, 0.0);
    w.integer(294, 1);
    w.integer(177, 0);
    w.real(142, 1.0);
    w.integer(295, 0);
    w.integer(296, s.annotative ? 1 : 0);
    w.real(143, 0.125);
    w.integer(271, 0);
    w.integer(272, 9);
    w.integer(273, 9);
}

namespace {

std::int64_t border_lineweight(const doc::Lineweight& lw) {
    return std::visit(
        [](const auto& v) -> std::int64_t {
            using L = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<L, doc::Lineweight::ByLayer>) return -1;
            else if constexpr (std::is_same_v<L, doc::Lineweight::ByBlock>) return -2;
            else if constexpr (std::is_same_v<L, doc::Lineweight::Default>) return -3;
            else return std::min<std::int64_t>(v.value, 211);
        },
        lw.value);
}

}  // namespace

std::vector<dxf::Group> cell_style_groups(const doc::CellStyle& s, std::string_view text_style) {
    std::vector<dxf::Group> g;
    auto integer = [&](std::int32_t code, std::int64_t v) { g.emplace_back(code, dxf::Value::integer(v)); };
    g.emplace_back(7, dxf::Value::text(std::string(text_style)));
    g.emplace_back(140, dxf::Value::real(sanitised(s.text_height)));
    integer(170, s.align == 0 ? 1 : std::min<std::int64_t>(s.align, 9));
    integer(62, color_number(s.text_color));
    integer(63, s.fill ? color_number(*s.fill) : 7);
    integer(283, s.fill ? 1 : 0);
    const std::array<const doc::CellBorder*, 6> borders{&s.borders.top,  &s.borders.inside_h, &s.borders.bottom,
                                                        &s.borders.left, &s.borders.inside_v, &s.borders.right};
    for (int i = 0; i < 6; ++i) integer(274 + i, border_lineweight(borders[i]->lineweight));
    for (int i = 0; i < 6; ++i) integer(284 + i, borders[i]->visible ? 1 : 0);
    for (int i = 0; i < 6; ++i) integer(64 + i, color_number(borders[i]->color));
    return g;
}

std::vector<std::string> cell_styles_xdata(const doc::TableStyle& style,
                                           const doc::Shared<doc::KeptPayloads>& kept) {
    const std::optional<std::string> text =
        payload::text_for_save(kept, payload::kept_cell_styles_key(style.name), payload::cell_styles_text(style));
    if (!text) return {};
    std::vector<std::string> out{"CELLSTYLES"};
    for (auto& piece : split_text_bytes(*text)) out.push_back(std::move(piece));
    return out;
}

void write_table_style(GroupWriter& w, const doc::Document& document, const doc::TableStyle& style,
                       std::string_view handle, std::string_view owner) {
    owned_head(w, "TABLESTYLE", handle, owner);
    w.text(100, "AcDbTableStyle");
    w.text(3, "");
    w.integer(70, 0);
    w.integer(71, 0);
    w.real(40, style.margin);
    w.real(41, style.margin);
    w.integer(280, style.title ? 0 : 1);
    w.integer(281, style.header ? 0 : 1);
    for (const char* name : {"Data", "Header", "Title"}) {
        const doc::CellStyle cs = style.cell_style(name);
        const bool known = document.text_style(cs.text_style) != nullptr;
        for (auto& g : cell_style_groups(cs, known ? std::string_view(cs.text_style) : "Standard"))
            w.groups.push_back(std::move(g));
    }
    const auto xdata = cell_styles_xdata(style, document.kept_payloads);
    if (!xdata.empty()) {
        w.text(1001, "PLANDRIX");
        for (const auto& s : xdata) w.text(1000, s);
    }
}

std::optional<double> leading_number(const std::optional<std::string_view>& text) {
    if (!text) return std::nullopt;
    std::string_view s = *text;
    const std::string_view trimmed = dxf::trim(s);
    // Only leading white space is skipped: keep what follows the trimmed start.
    s = s.substr(static_cast<std::size_t>(trimmed.data() - s.data()));
    std::size_t n = 0;
    while (n < s.size() && ((s[n] >= '0' && s[n] <= '9') || s[n] == '.')) ++n;
    if (n == 0) return std::nullopt;
    const std::string run(s.substr(0, n));
    if (std::count(run.begin(), run.end(), '.') > 1 || run == ".") return std::nullopt;
    double v = 0.0;
    if (!dxf::parse_real_text(run, v)) return std::nullopt;
    return v;
}

namespace {

struct Sheet {
    double w;
    double h;
    std::int64_t rotation;
};

Sheet sheet_of(const doc::PlotSettings& p) {
    if (p.sheet_as_read) {
        const auto& s = *p.sheet_as_read;
        const double lo = std::fmin(s.width, s.height);
        const double hi = std::fmax(s.width, s.height);
        const bool stored_landscape = (s.width > s.height) != (s.rotation == 1 || s.rotation == 3);
        if (std::fabs(lo - p.width_mm) < 1e-6 && std::fabs(hi - p.height_mm) < 1e-6 &&
            stored_landscape == p.landscape)
            return {s.width, s.height, s.rotation};
    }
    const Sheet plain{p.width_mm, p.height_mm, p.landscape ? 1 : 0};
    std::string paper = p.paper;
    std::replace(paper.begin(), paper.end(), '_', ' ');
    const auto open = paper.find('(');
    if (open == std::string::npos) return plain;
    const std::string_view rest = std::string_view(paper).substr(open + 1);
    // The separator: "×" (U+00D7), "x" or "X", whichever comes first.
    std::size_t sep = std::string_view::npos, sep_len = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == 'x' || rest[i] == 'X') {
            sep = i;
            sep_len = 1;
            break;
        }
        if (rest.substr(i, 2) == "\xC3\x97") {
            sep = i;
            sep_len = 2;
            break;
        }
    }
    const std::optional<double> first =
        leading_number(sep == std::string_view::npos ? rest : rest.substr(0, sep));
    const std::optional<double> second =
        sep == std::string_view::npos ? std::nullopt : leading_number(rest.substr(sep + sep_len));
    if (first && second && *first > *second)
        return {std::fmax(p.width_mm, p.height_mm), std::fmin(p.width_mm, p.height_mm), p.landscape ? 0 : 1};
    return plain;
}

}  // namespace

void write_plot_settings(GroupWriter& w, const doc::Document& document, std::string_view owner,
                         const LayoutWriteArgs& a) {
    const doc::PlotSettings& p = a.page;
    const double s = (std::isfinite(p.scale) && p.scale > 0.0) ? p.scale : 1.0;
    const std::string_view dev = dxf::trim(p.device);
    const std::string device = (dev.empty() || GroupWriter::upper(dev) == "NONE") ? "none_device" : std::string(dev);
    std::string paper = p.paper;
    std::replace(paper.begin(), paper.end(), ' ', '_');
    std::int64_t plot_type = 5;
    if (p.plot_area == "display") plot_type = 0;
    else if (p.plot_area == "extents") plot_type = 1;
    else if (p.plot_area == "limits") plot_type = 2;
    else if (p.plot_area == "window") plot_type = 4;
    std::int64_t flags = 512 + 32;
    if (s == 1.0 || p.scale_to_fit) flags += 16;
    if (p.lineweights) flags += 128;
    if (p.center) flags += 4;
    if (p.show_plot_styles) flags += 2;
    std::int64_t paper_units = 0;
    if (p.paper_mm) {
        paper_units = 1;
    } else if (const doc::HeaderValue* m = document.header.get("MEASUREMENT")) {
        if (m->as_i64() == 1) paper_units = 1;
    }
    const Sheet sheet = sheet_of(p);

    w.text(0, "LAYOUT");
    w.text(5, a.handle);
    w.text(330, std::string(owner));
    w.text(100, "AcDbPlotSettings");
    w.text(1, "");
    w.text(2, device);
    w.text(4, paper);
    w.text(6, "");
    for (int i = 0; i < 4; ++i) w.real(40 + i, p.margins_mm[i]);
    w.real(44, sheet.w);
    w.real(45, sheet.h);
    w.real(46, 0.0);
    w.real(47, 0.0);
    w.real(48, p.plot_window[0]);
    w.real(49, p.plot_window[1]);
    w.real(140, p.plot_window[2]);
    w.real(141, p.plot_window[3]);
    w.real(142, s);
    w.real(143, 1.0);
    w.integer(70, flags);
    w.integer(72, paper_units);
    w.integer(73, sheet.rotation);
    w.integer(74, plot_type);
    w.text(7, p.plot_style_table);
    w.integer(75, p.scale_to_fit ? 0 : 16);
    w.real(147, s);
    if (p.image_origin && std::isfinite(p.image_origin->x) && std::isfinite(p.image_origin->y)) {
        w.real(148, p.image_origin->x);
        w.real(149, p.image_origin->y);
    } else {
        w.real(148, 0.0);
        w.real(149, 0.0);
    }
    w.text(100, "AcDbLayout");
    w.text(1, a.name);
    w.integer(70, a.flags);
    w.integer(71, a.tab_order);
    const auto& l = a.limits;
    if (l && std::isfinite(l->min.x) && std::isfinite(l->min.y) && std::isfinite(l->max.x) &&
        std::isfinite(l->max.y)) {
        w.point2(10, l->min.x, l->min.y);
        w.point2(11, l->max.x, l->max.y);
    } else {
        w.point2(10, 0.0, 0.0);
        w.point2(11, 12.0, 9.0);
    }
    w.point3(12, {0, 0, 0});
    w.point3(14, {0, 0, 0});
    w.point3(15, {0, 0, 0});
    w.real(146, 0.0);
    w.point3(13, {0, 0, 0});
    w.point3(16, {1, 0, 0});
    w.point3(17, {0, 1, 0});
    w.integer(76, 0);
    w.text(330, a.block_record_handle);
    if (a.view && std::isfinite(a.view->center.x) && std::isfinite(a.view->center.y) &&
        std::isfinite(a.view->height)) {
        w.text(1001, "PLANDRIX");
        w.text(1000, "PSVIEW");
        w.text(1002, "{");
        w.point3(1010, {a.view->center.x, a.view->center.y, 0.0});
        w.real(1040, a.view->height);
        w.text(1002, "}");
    }
}

void write_scale_list(GroupWriter& w, const std::vector<ScaleEntry>& scales, std::string_view dict_handle,
                      std::string_view owner) {
    owned_head(w, "DICTIONARY", dict_handle, owner);
    w.text(100, "AcDbDictionary");
    w.integer(281, 1);
    for (std::size_t i = 0; i < scales.size(); ++i) {
        w.text(3, "S" + std::to_string(i));
        w.text(350, scales[i].handle);
    }
    for (const ScaleEntry& e : scales) {
        owned_head(w, "SCALE", e.handle, dict_handle);
        w.text(100, "AcDbScale");
        w.integer(70, 0);
        w.text(300, std::string(GroupWriter::utf8_prefix(e.scale.name, 255)));
        w.real(140, e.scale.paper_units);
        w.real(141, e.scale.drawing_units);
        const double pu = e.scale.paper_units, du = e.scale.drawing_units;
        double r = 1.0;
        if (std::isfinite(pu) && std::isfinite(du) && pu > 0.0 && du > 0.0) {
            const double q = du / pu;
            if (std::isfinite(q) && q > 0.0) r = q;
        }
        w.integer(290, std::fabs(r - 1.0) <= 1e-9 * std::max(r, 1.0) ? 1 : 0);
    }
}

void write_objects(GroupWriter& w, const ObjectsPlan& plan) {
    const WritePlan& ctx = plan.context;
    const doc::Document& document = plan.document;
    const std::string& root = plan.root_handle;

    std::unordered_set<std::string> written = plan.written_elsewhere;
    for (const dxf::Group& g : w.groups)
        if (g.code == 5) written.insert(g.value.to_text());
    const auto group_handles = allocate_group_handles(w, document.groups);
    const std::string mleader_dict = w.take_handle();

    w.text(0, "SECTION");
    w.text(2, "OBJECTS");

    std::vector<std::pair<std::string, std::string>> root_entries{{"ACAD_GROUP", plan.group_dict_handle}};
    if (!ctx.image_defs.empty()) {
        root_entries.emplace_back("ACAD_IMAGE_DICT", ctx.image_dict_handle);
        root_entries.emplace_back("ACAD_IMAGE_VARS", ctx.image_vars_handle);
    }
    root_entries.emplace_back("ACAD_LAYOUT", plan.layout_dict_handle);
    root_entries.emplace_back("ACAD_MLEADERSTYLE", mleader_dict);
    root_entries.emplace_back("ACAD_MLINESTYLE", ctx.mline_style_dict_handle);
    root_entries.emplace_back("ACAD_PLOTSTYLENAME", plan.plot_style_dict_handle);
    root_entries.emplace_back("ACAD_TABLESTYLE", plan.table_style_dict_handle);
    for (const auto& e : plan.own_entries) root_entries.emplace_back(e.name, e.handle);
    root_entries.emplace_back("ACAD_SCALELIST", plan.scale_list_handle);
    plain_dictionary(w, root, "0", root_entries);

    // Groups.
    std::vector<std::pair<std::string, std::string>> group_entries;
    for (std::size_t i = 0; i < document.groups.size(); ++i)
        if (group_handles[i]) group_entries.emplace_back(document.groups[i].name, *group_handles[i]);
    plain_dictionary(w, plan.group_dict_handle, root, group_entries);
    for (std::size_t i = 0; i < document.groups.size(); ++i)
        if (group_handles[i]) write_group(w, document.groups[i], *group_handles[i], plan.group_dict_handle, written);

    // Multileader styles.
    const std::size_t n_ml = std::min(plan.mleader_styles.size(), ctx.mleader_style_entries.size());
    std::vector<std::pair<std::string, std::string>> ml_entries;
    for (std::size_t i = 0; i < n_ml; ++i)
        ml_entries.emplace_back(plan.mleader_styles[i].name, ctx.mleader_style_entries[i].second);
    plain_dictionary(w, mleader_dict, root, ml_entries);
    std::optional<std::string> byblock;
    if (auto it = plan.linetype_handles.find("BYBLOCK"); it != plan.linetype_handles.end()) byblock = it->second;
    for (std::size_t i = 0; i < n_ml; ++i)
        write_mleader_style(w, plan.mleader_styles[i], ctx.mleader_style_entries[i].second, mleader_dict, byblock,
                            ctx.text_style_handle(plan.mleader_styles[i].text_style));

    write_mline_styles(w, ctx, root);

    // Table styles: every entry listed, records cut to the shorter list.
    plain_dictionary(w, plan.table_style_dict_handle, root, ctx.table_style_entries);
    const std::size_t n_ts = std::min(plan.table_styles.size(), ctx.table_style_entries.size());
    for (std::size_t i = 0; i < n_ts; ++i)
        write_table_style(w, document, plan.table_styles[i], ctx.table_style_entries[i].second,
                          plan.table_style_dict_handle);

    // Plot style names, a dictionary with a default.
    owned_head(w, "ACDBDICTIONARYWDFLT", plan.plot_style_dict_handle, root);
    w.text(100, "AcDbDictionary");
    w.integer(281, 1);
    for (const auto& [name, h] : plan.plot_style_names) {
        w.text(3, name);
        w.text(350, h);
    }
    w.text(100, "AcDbDictionaryWithDefault");
    w.text(340, plan.plot_style_names.empty() ? std::string() : plan.plot_style_names.front().second);
    for (const auto& [name, h] : plan.plot_style_names) {
        (void)name;
        owned_head(w, "ACDBPLACEHOLDER", h, plan.plot_style_dict_handle);
    }

    write_own_entries(w, plan.own_entries, root);
    write_scale_list(w, plan.scales, plan.scale_list_handle, root);
    write_dim_assocs(w, ctx);

    // Layouts: Model first, then the paper layouts in the given order.
    std::vector<std::pair<std::string, std::string>> layout_entries{{"Model", plan.model_layout_handle}};
    for (std::size_t i = 0; i < plan.paper_layouts.size(); ++i)
        layout_entries.emplace_back(plan.paper_layouts[i].layout->name,
                                    i < plan.paper_layout_handles.size() ? plan.paper_layout_handles[i] : "");
    plain_dictionary(w, plan.layout_dict_handle, root, layout_entries);
    LayoutWriteArgs model;
    model.handle = plan.model_layout_handle;
    model.name = "Model";
    model.tab_order = 0;
    model.flags = 1;
    model.block_record_handle = plan.model_block_record_handle;
    model.page.plot_area = "extents";
    model.page.scale_to_fit = true;
    write_plot_settings(w, document, plan.layout_dict_handle, model);
    for (std::size_t i = 0; i < plan.paper_layouts.size(); ++i) {
        const doc::DrawingLayout& l = *plan.paper_layouts[i].layout;
        LayoutWriteArgs args;
        args.handle = layout_entries[i + 1].second;
        args.name = l.name;
        args.tab_order = l.tab_order == 0 ? 1 : l.tab_order;
        args.flags = 1;
        args.block_record_handle = plan.paper_layouts[i].block_record_handle;
        args.page = l.page;
        args.limits = l.limits;
        args.view = l.view;
        write_plot_settings(w, document, plan.layout_dict_handle, args);
    }

    if (!ctx.image_defs.empty()) write_images(w, ctx, root);
    w.text(0, "ENDSEC");
}

}  // namespace plandrix::io::dxf_write
