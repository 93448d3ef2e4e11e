#include "io/plot/svg_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "io/plot/sheets.hpp"

namespace plandrix::io::plot {

namespace {

bool usable(const std::array<double, 4>& r) { return r[2] >= r[0] && r[3] >= r[1]; }

bool positive_finite(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

double fit_scale(const std::array<double, 4>& region, const std::array<double, 4>& area) {
    if (!usable(region)) return 1.0;
    const double rw = std::max(svg::frame_span(region[0], region[2]), 1e-12);
    const double rh = std::max(svg::frame_span(region[1], region[3]), 1e-12);
    const double s = std::min(svg::frame_span(area[0], area[2]) / rw, svg::frame_span(area[1], area[3]) / rh);
    return positive_finite(s) ? s : 1.0;
}

std::expected<SvgSheetPlan, IoError> svg_sheet_plan(const doc::Document& document, const doc::Space& space,
                                                    const PlotOptions& options) {
    auto setup = sheet_setup(document, space, options);
    if (!setup) return std::unexpected(setup.error());
    const doc::PlotSettings& page = *setup;

    SvgSheetPlan plan;
    const auto measurement = document.header.get("MEASUREMENT");
    const bool metric = measurement && measurement->as_i64() == 1;
    plan.unit_mm = page.paper_mm || metric ? 1.0 : 25.4;
    const double u = plan.unit_mm;
    const double w = positive_finite(page.width_mm) ? std::min(page.width_mm, 100000.0) : 215.9;
    const double h = positive_finite(page.height_mm) ? std::min(page.height_mm, 100000.0) : 279.4;
    const double paper_w = (page.landscape ? std::max(w, h) : std::min(w, h)) / u;
    const double paper_h = (page.landscape ? std::min(w, h) : std::max(w, h)) / u;

    plan.render.point_reference_size = 0.0;
    plan.render.text = plan.render.linetypes = plan.render.fills = true;
    plan.render.transparency = options.plot_transparency.value_or(page.plot_transparency);

    if (!space.is_model()) {
        plan.frame = svg::Frame{0.0, 0.0, paper_w, paper_h};
        plan.render.curve_tolerance = 0.001;
        plan.render.lineweights = false;
        return plan;
    }

    plan.model = true;
    std::array<double, 4> m{};
    for (std::size_t i = 0; i < 4; ++i) {
        const double v = page.margins_mm[i];
        m[i] = (std::isfinite(v) && v >= 0.0 ? v : 0.0) / u;
    }
    // Margins are left, bottom, right, top.
    if (!(m[0] + m[2] < paper_w) || !(m[1] + m[3] < paper_h))
        plan.printable = {0.0, 0.0, paper_w, paper_h};
    else
        plan.printable = {m[0], m[1], paper_w - m[2], paper_h - m[3]};

    if (options.window && usable(*options.window)) plan.frame = *options.window;
    plan.render.plot_style_table = plot_style_table_by_name(document, page.plot_style_table);
    plan.given_scale = options.scale.value_or(1.0);
    plan.fit = options.fit.value_or(true);

    double tolerance_scale = plan.given_scale;
    if (plan.fit) {
        std::array<double, 4> region;
        if (plan.frame) {
            region = *plan.frame;
        } else {
            const auto e = document.extents(doc::Space::model());
            region = {e.min.x, e.min.y, e.max.x, e.max.y};
        }
        tolerance_scale = fit_scale(region, plan.printable);
    }
    double tolerance = std::max(0.05 / (tolerance_scale * u), 1e-9);
    if (tolerance == std::numeric_limits<double>::infinity()) tolerance = 0.001;
    plan.render.curve_tolerance = tolerance;
    plan.render.lineweights = options.lineweights.value_or(true);
    plan.keep_plot_style_records = true;
    return plan;
}

double svg_style_scale(const SvgSheetPlan& plan, const render::DisplayList& list) {
    if (!plan.fit) return plan.given_scale * plan.unit_mm;
    const auto& e = list.extents;
    const std::array<double, 4> region = plan.frame ? *plan.frame : std::array{e.min_x, e.min_y, e.max_x, e.max_y};
    return fit_scale(region, plan.printable) * plan.unit_mm;
}

std::expected<std::vector<std::uint8_t>, IoError> svg_sheet(const doc::Document& document, const doc::Space& space,
                                                            const nlohmann::json& options) {
    const auto plan = svg_sheet_plan(document, space, read_options(options));
    if (!plan) return std::unexpected(plan.error());
    render::DisplayList list = space_display_list(document, space, plan->render, plan->keep_plot_style_records);
    if (plan->model) list.finish_plot_styles(svg_style_scale(*plan, list));
    const std::string text = svg::export_svg(list, plan->frame);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace plandrix::io::plot
