#include "io/plot/png_sheet.hpp"

#include <algorithm>
#include <cmath>

#include "io/plot/sheet_display_list.hpp"
#include "io/plot/sheets.hpp"
#include "render/raster.hpp"

namespace plandrix::io::plot {

double sheet_resolution(const nlohmann::json& options) {
    double dpi = kDefaultResolution;
    if (options.is_object())
        if (const auto it = options.find("resolution"); it != options.end() && it->is_number())
            dpi = it->get<double>();
    if (!std::isfinite(dpi)) dpi = kDefaultResolution;
    return std::clamp(dpi, kMinResolution, kMaxResolution);
}

std::optional<ImageSize> sheet_image_size(double paper_width, double paper_height, double unit_mm,
                                          double resolution) {
    double ppu = unit_mm / 25.4 * resolution;
    const double w0 = paper_width * ppu;
    const double h0 = paper_height * ppu;
    double f = std::min(std::sqrt(kMaxImagePixels / std::max(w0 * h0, 1.0)), kMaxImageSide / std::max(std::max(w0, h0), 1.0));
    f = std::min(f, 1.0);
    if (!(f > 0.0)) return std::nullopt;
    ppu *= f;
    const auto side = [](double v) {
        return static_cast<std::uint32_t>(std::clamp(std::round(v), 1.0, kMaxImageSide));
    };
    return ImageSize{side(paper_width * ppu), side(paper_height * ppu), ppu};
}

std::expected<std::vector<std::uint8_t>, IoError> png_sheet(const doc::Document& document, const doc::Space& space,
                                                            const nlohmann::json& options) {
    auto planned = plan_sheet(document, space, read_options(options));
    if (!planned) return std::unexpected(planned.error());
    const SheetPlan& plan = *planned;
    const double b = plan.unit_mm;

    const auto size = sheet_image_size(plan.paper_width, plan.paper_height, b, sheet_resolution(options));
    if (!size) return std::unexpected(IoError::message_of("the sheet is too large to plot as an image"));
    const double ppu = size->pixels_per_unit;

    const double tolerance = std::max(kPixelTolerance / (ppu * plan.first_scale), 1e-9);
    render::DisplayList list =
        space_display_list(document, space, sheet_render_options(plan, tolerance, 0.0), true);
    const SheetPlacement placed = place_region(plan, list);
    list.finish_plot_styles(b * placed.scale);

    const auto quotient = [](double n, double d) { return d == 0.0 ? 0.0 : n / d; };
    render::RasterView view;
    view.scale = ppu * placed.scale;
    view.width = size->width;
    view.height = size->height;
    view.centre_x = placed.region_anchor[0] +
                    quotient(quotient(size->width / 2.0, ppu) - placed.paper_anchor[0], placed.scale);
    view.centre_y = placed.region_anchor[1] +
                    quotient(quotient(size->height / 2.0, ppu) - placed.paper_anchor[1], placed.scale);

    render::RasterStyle style;
    style.base_width = 1.0f;
    style.px_per_mm = plan.lineweights ? static_cast<float>(ppu / b) : 0.0f;
    style.background = {255, 255, 255};
    style.anti_alias = true;
    auto image = render::paint_raster(list, view, style);
    if (!image) return std::unexpected(IoError::message_of("render failed"));

    if (placed.placed) {
        const auto& p = plan.printable;
        const double h = size->height;
        render::whiten_outside(*image, p[0] * ppu, h - p[3] * ppu, p[2] * ppu, h - p[1] * ppu);
    }
    auto png = render::encode_png(*image);
    if (!png) return std::unexpected(IoError::message_of("render failed"));
    return std::move(*png);
}

}  // namespace plandrix::io::plot
