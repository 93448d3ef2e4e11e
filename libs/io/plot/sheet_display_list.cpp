#include "io/plot/sheet_display_list.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "io/payload/hyperlinks.hpp"
#include "io/plot/sheets.hpp"
#include "io/plot/svg_sheet.hpp"

namespace plandrix::io::plot {

namespace {

bool ordered(const std::array<double, 4>& r) { return r[2] >= r[0] && r[3] >= r[1]; }

bool positive_finite(double v) { return std::isfinite(v) && v > 0.0; }

std::array<double, 2> centre_of(const std::array<double, 4>& r) {
    if (!ordered(r)) return {0.0, 0.0};
    return {midpoint(r[0], r[2]), midpoint(r[1], r[3])};
}

double millimetres_per_paper_unit(const doc::Document& document, const doc::PlotSettings& page) {
    if (page.paper_mm) return 1.0;
    const auto* measurement = document.header.get("MEASUREMENT");
    return measurement != nullptr && measurement->as_i64() == 1 ? 1.0 : 25.4;
}

std::array<double, 4> box_of(const render::Extents& e) { return {e.min_x, e.min_y, e.max_x, e.max_y}; }

}  // namespace

double midpoint(double lo, double hi) {
    return std::signbit(lo) == std::signbit(hi) ? lo + (hi - lo) / 2 : lo / 2 + hi / 2;
}

std::expected<SheetPlan, IoError> plan_sheet(const doc::Document& document, const doc::Space& space,
                                             const PlotOptions& options) {
    SheetPlan plan;
    plan.options = effective_options(document, space, options);
    auto setup = sheet_setup(document, space, plan.options);
    if (!setup) return std::unexpected(setup.error());
    plan.page = std::move(*setup);
    const PlotOptions& e = plan.options;
    const doc::PlotSettings& p = plan.page;
    plan.model = space.is_model();

    plan.unit_mm = millimetres_per_paper_unit(document, p);
    const double u = plan.unit_mm;
    const double w = positive_finite(p.width_mm) ? std::min(p.width_mm, 100000.0) : 215.9;
    const double h = positive_finite(p.height_mm) ? std::min(p.height_mm, 100000.0) : 279.4;
    plan.paper_width = (p.landscape ? std::max(w, h) : std::min(w, h)) / u;
    plan.paper_height = (p.landscape ? std::min(w, h) : std::max(w, h)) / u;

    std::array<double, 4> m{};
    for (std::size_t i = 0; i < 4; ++i) {
        const double v = p.margins_mm[i];
        m[i] = (std::isfinite(v) && v >= 0.0 ? v : 0.0) / u;
    }
    // Margins are left, bottom, right, top; margins that leave nothing make
    // the whole paper printable, on both axes.
    if (m[0] + m[2] >= plan.paper_width || m[1] + m[3] >= plan.paper_height)
        plan.printable = {0.0, 0.0, plan.paper_width, plan.paper_height};
    else
        plan.printable = {m[0], m[1], plan.paper_width - m[2], plan.paper_height - m[3]};

    plan.lineweights = e.lineweights.value_or(plan.model ? true : p.lineweights);
    plan.transparency = e.plot_transparency.value_or(p.plot_transparency);
    plan.plot_style_table = plot_style_table_by_name(document, p.plot_style_table);
    plan.fit = e.fit.value_or(plan.model);

    if (e.window && ordered(*e.window)) {
        plan.region = *e.window;
        plan.region_is_window = true;
    } else {
        const auto x = document.extents(space);
        plan.region = {x.min.x, x.min.y, x.max.x, x.max.y};
    }
    if (plan.fit)
        plan.first_scale = fit_scale(plan.region, plan.printable);
    else
        plan.first_scale = e.scale && positive_finite(*e.scale) ? *e.scale : 1.0;
    return plan;
}

render::RenderOptions sheet_render_options(const SheetPlan& plan, double curve_tolerance, double reference_height) {
    render::RenderOptions r;
    r.window.reset();
    r.curve_tolerance = curve_tolerance;
    r.point_reference_size = reference_height;
    r.plot_style_table = plan.plot_style_table;
    r.text = r.linetypes = r.fills = true;
    r.lineweights = plan.lineweights;
    r.transparency = plan.transparency;
    return r;
}

SheetPlacement place_region(const SheetPlan& plan, const render::DisplayList& list) {
    const PlotOptions& e = plan.options;
    const std::array<double, 4> region = plan.region_is_window ? plan.region : box_of(list.extents);
    SheetPlacement out;
    if (plan.fit)
        out.scale = fit_scale(region, plan.printable);
    else
        out.scale = e.scale && positive_finite(*e.scale) ? *e.scale : 1.0;

    if (plan.region_is_window || plan.model) {
        const bool centred = e.center.value_or(true);
        if (centred) {
            out.region_anchor = centre_of(region);
            out.paper_anchor = centre_of(plan.printable);
        } else {
            if (ordered(region)) out.region_anchor = {region[0], region[1]};
            const std::array<double, 2> offset = e.offset.value_or(std::array{0.0, 0.0});
            out.paper_anchor = {plan.printable[0] + offset[0] / plan.unit_mm,
                                plan.printable[1] + offset[1] / plan.unit_mm};
        }
    } else if (plan.fit) {
        out.region_anchor = centre_of(region);
        out.paper_anchor = centre_of(plan.printable);
    } else {
        out.placed = false;
    }
    return out;
}

std::expected<SheetPage, IoError> sheet_display_list(const doc::Document& document, const doc::Space& space,
                                                     const PlotOptions& options, const std::vector<PlotLink>& links) {
    auto planned = plan_sheet(document, space, options);
    if (!planned) return std::unexpected(planned.error());
    const SheetPlan& plan = *planned;
    const double u = plan.unit_mm;

    double tolerance = (kPaperToleranceMm / u) / std::max(plan.first_scale, 1e-300);
    if (!positive_finite(tolerance)) tolerance = 0.001;
    const double reference_height =
        plan.region_is_window ? svg::frame_span(plan.region[1], plan.region[3]) : 0.0;

    SheetPage page;
    page.display_list =
        space_display_list(document, space, sheet_render_options(plan, tolerance, reference_height), true);
    const SheetPlacement placed = place_region(plan, page.display_list);
    page.display_list.finish_plot_styles(u * placed.scale);

    page.scale = placed.scale;
    page.region_anchor = placed.region_anchor;
    page.paper_anchor = placed.paper_anchor;
    const double k = u * 72.0 / 25.4;
    page.points_per_unit = k;
    page.page_width = plan.paper_width * k;
    page.page_height = plan.paper_height * k;
    if (placed.placed)
        page.clip_box = {plan.printable[0] * k, plan.printable[1] * k, plan.printable[2] * k, plan.printable[3] * k};
    else
        page.clip_box = {0.0, 0.0, page.page_width, page.page_height};

    const render::DisplayList& list = page.display_list;
    if (plan.options.layers) {
        std::unordered_set<std::uint32_t> taken;
        const std::size_t layer_count = document.layers.size();
        for (std::uint32_t index : list.layer_indices) {
            if (taken.size() >= kMaxUsedLayers) break;
            if (index >= layer_count || !taken.insert(index).second) continue;
            page.used_layers.push_back(index);
        }
    }

    if (!links.empty()) {
        struct Box {
            double x0 = std::numeric_limits<double>::infinity();
            double y0 = std::numeric_limits<double>::infinity();
            double x1 = -std::numeric_limits<double>::infinity();
            double y1 = -std::numeric_limits<double>::infinity();
        };
        std::unordered_map<std::uint64_t, Box> boxes;
        for (const auto& link : links) boxes.emplace(link.handle.value, Box{});
        for (const render::Primitive& p : list.primitives) {
            if (p.kind == render::PrimitiveKind::InfiniteLine) continue;
            const auto it = boxes.find(p.owner);
            if (it == boxes.end()) continue;
            const bool fill =
                p.kind == render::PrimitiveKind::Triangles || p.kind == render::PrimitiveKind::BackgroundFill;
            const std::vector<render::Vec2>& points = fill ? list.fill_points : list.stroke_points;
            const std::uint64_t end = std::uint64_t{p.first} + p.count;
            if (end > points.size()) continue;
            for (std::uint64_t i = p.first; i < end; ++i) {
                const auto q = page.to_page(points[i].x, points[i].y);
                if (!std::isfinite(q[0]) || !std::isfinite(q[1])) continue;
                Box& b = it->second;
                b.x0 = std::min(b.x0, q[0]);
                b.y0 = std::min(b.y0, q[1]);
                b.x1 = std::max(b.x1, q[0]);
                b.y1 = std::max(b.y1, q[1]);
            }
        }
        const auto& c = page.clip_box;
        for (const auto& link : links) {
            const Box& b = boxes.at(link.handle.value);
            if (!(b.x1 >= b.x0 && b.y1 >= b.y0)) continue;
            LinkArea area{std::max(b.x0 - kLinkAreaGrowth, c[0]), std::max(b.y0 - kLinkAreaGrowth, c[1]),
                          std::min(b.x1 + kLinkAreaGrowth, c[2]), std::min(b.y1 + kLinkAreaGrowth, c[3]), link.url};
            if (area.x1 - area.x0 > 0.0 && area.y1 - area.y0 > 0.0) page.link_areas.push_back(std::move(area));
        }
    }

    page.name = space.is_model() ? "Model" : *space.layout_name();
    return page;
}

std::vector<PlotLink> plot_links(const doc::Document& document, const PlotOptions& options) {
    std::vector<PlotLink> links(options.links.begin(),
                                options.links.begin() +
                                    static_cast<std::ptrdiff_t>(std::min(options.links.size(), payload::kMaxPlotLinks)));
    if (!options.hyperlinks) return links;
    std::unordered_set<std::uint64_t> named;
    for (const auto& link : links) named.insert(link.handle.value);
    std::vector<PlotLink> found;
    const auto walk = [&](const doc::Store& store) {
        for (const doc::Entity& entity : store.iter()) {
            if (named.contains(entity.handle.value)) continue;
            if (auto link = payload::entity_hyperlink(entity)) found.push_back(std::move(*link));
        }
    };
    walk(document.model);
    for (const auto& layout : document.layouts) walk(layout.entities);
    for (const auto& [name, block] : document.blocks) walk(block->entities);
    std::stable_sort(found.begin(), found.end(),
                     [](const PlotLink& a, const PlotLink& b) { return a.handle.value < b.handle.value; });
    for (std::size_t i = 0; i < found.size() && links.size() < payload::kMaxPlotLinks; ++i) {
        if (i > 0 && found[i].handle.value == found[i - 1].handle.value) continue;
        links.push_back(std::move(found[i]));
    }
    return links;
}

}  // namespace plandrix::io::plot
