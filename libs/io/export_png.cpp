#include "io/export_png.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "io/plot/plot.hpp"
#include "io/svg/svg_export.hpp"
#include "render/build.hpp"
#include "render/raster.hpp"
#include "render/sheet.hpp"

namespace plandrix::io {

namespace {

constexpr double kWindowBound = 1e12;
constexpr double kWindowTolerance = 1e-9;
// Share of the limiting side the drawing's extents fill.
constexpr double kExtentsFill = 0.95;

}  // namespace

render::RenderOptions export_render_options() {
    render::RenderOptions r;
    r.curve_tolerance = 0.001;
    r.point_reference_size = 0.0;
    r.plot_style_table = nullptr;
    r.text = r.linetypes = r.fills = true;
    r.lineweights = false;
    r.transparency = true;
    return r;
}

std::expected<std::vector<std::uint8_t>, IoError> export_png(const doc::Document& document, const doc::Space& space,
                                                             std::uint32_t width, std::uint32_t height,
                                                             const std::optional<ExportWindow>& window) {
    const render::DisplayList list = render::build_display_list(document, space, export_render_options(), false);
    // A window shows whole; the extents leave a margin. Neither usable gives
    // centre (0, 0) and scale 1.
    render::FitView fit;
    if (window) {
        const auto& w = *window;
        fit = render::fit_view(render::Rect{w[0], w[1], w[2], w[3]}, width, height, 0.0);
    } else {
        const auto& e = list.extents;
        fit = render::fit_view(render::Rect{e.min_x, e.min_y, e.max_x, e.max_y}, width, height, 1.0 - kExtentsFill);
    }
    render::RasterView view;
    view.centre_x = fit.centre_x;
    view.centre_y = fit.centre_y;
    view.scale = std::isfinite(fit.scale) && fit.scale > 0.0 ? fit.scale : 1.0;
    view.width = width;
    view.height = height;
    render::RasterStyle style;
    style.base_width = 1.0f;
    style.px_per_mm = 0.0f;
    style.background = kExportPngBackground;
    style.anti_alias = true;
    auto png = render::paint_to_image(list, view, style);
    if (!png) return std::unexpected(IoError::message_of("render failed"));
    return std::move(*png);
}

bool is_export_image(std::string_view extension) {
    return extension == "svg" || extension == "png" || extension == "pdf";
}

std::expected<std::vector<std::uint8_t>, IoError> export_image(const doc::Document& document,
                                                               std::string_view extension,
                                                               const std::optional<ExportWindow>& window) {
    if (!is_export_image(extension)) return std::unexpected(IoError::unsupported(std::string(extension)));
    if (window)
        if (auto checked = svg::check_export_window(*window); !checked)
            return std::unexpected(IoError::message_of(checked.error()));
    const doc::Space model = doc::Space::model();
    if (extension == "png") return export_png(document, model, kExportPngWidth, kExportPngHeight, window);
    if (extension == "pdf") {
        plot::PlotOptions options = plot::read_options(nlohmann::json::object());
        options.window = window;
        return plot::export_pdf(document, model, options);
    }
    const render::DisplayList list = render::build_display_list(document, model, export_render_options(), false);
    std::optional<svg::Frame> frame;
    if (window) frame = *window;
    const std::string text = svg::export_svg(list, frame);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace plandrix::io

namespace plandrix::io::svg {

std::expected<void, std::string> check_export_window(const io::ExportWindow& w) {
    if (!std::all_of(w.begin(), w.end(), [](double v) { return std::isfinite(v); }))
        return std::unexpected(std::string("export window: coordinates must be finite numbers"));
    double largest = 0.0;
    for (double v : w) largest = std::max(largest, std::fabs(v));
    if (largest > kWindowBound)
        return std::unexpected(std::string("export window: coordinates must lie within ±1e12"));
    const double width = w[2] - w[0];
    const double height = w[3] - w[1];
    const double tolerance = std::max(largest, 1.0) * kWindowTolerance;
    if (!(width >= tolerance && height >= tolerance))
        return std::unexpected(fmt::format("export window: width and height must be positive (got {} x {})",
                                           doc::text::format_f64_fixed(width),
                                           doc::text::format_f64_fixed(height)));
    return {};
}

}  // namespace plandrix::io::svg
