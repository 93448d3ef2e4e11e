#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/exchange/exchange.hpp"
#include "engine/cmd/file/atomic.hpp"
#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"
#include "render/build.hpp"
#include "render/raster.hpp"
#include "render/sheet.hpp"

namespace plandrix::engine::cmd::exchange {

namespace {

constexpr std::uint32_t kMinPixels = 16;
constexpr std::uint32_t kMaxPixels = 4096;
constexpr std::uint32_t kDefaultWidth = 1200;
constexpr double kMaxFinite = std::numeric_limits<double>::max();

CommandError invalid(std::string message) { return CommandError::invalid_params("preview", std::move(message)); }

std::optional<bool> bool_param(const nlohmann::json& params, const char* key) {
    if (!params.is_object()) return std::nullopt;
    const auto it = params.find(key);
    if (it == params.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

// A difference of two finite ends that overflows counts as the largest
// finite value.
double span(double lo, double hi) {
    const double d = hi - lo;
    if (std::isinf(d) && std::isfinite(lo) && std::isfinite(hi)) return kMaxFinite;
    return d;
}

struct Box {
    double x0 = std::numeric_limits<double>::infinity();
    double y0 = std::numeric_limits<double>::infinity();
    double x1 = -std::numeric_limits<double>::infinity();
    double y1 = -std::numeric_limits<double>::infinity();
    bool empty() const { return !(x0 <= x1 && y0 <= y1); }
    double cx() const { return empty() ? 0.0 : x0 / 2.0 + x1 / 2.0; }
    double cy() const { return empty() ? 0.0 : y0 / 2.0 + y1 / 2.0; }
};

// The scale that fits the extents into the printable area; 1 when the
// extents are empty or the result is unusable.
double fit_scale(const Box& extents, double area_w, double area_h) {
    if (extents.empty()) return 1.0;
    const double s = std::min(area_w / std::max(span(extents.x0, extents.x1), 1e-12),
                              area_h / std::max(span(extents.y0, extents.y1), 1e-12));
    return std::isfinite(s) && s > 0.0 ? s : 1.0;
}

std::uint32_t clamp_pixels(double v) {
    return static_cast<std::uint32_t>(std::clamp(v, static_cast<double>(kMinPixels), static_cast<double>(kMaxPixels)));
}

}  // namespace

std::expected<nlohmann::json, CommandError> preview(Session& session, const nlohmann::json& params) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Document& drawing = *entry->model;

    // The sheet: none for model space, else the layout's stored name.
    std::optional<std::string> layout;
    if (params.is_object() && params.contains("layout") && params.at("layout").is_string()) {
        const std::string name = params.at("layout").get<std::string>();
        if (!(name.size() == 5 && doc::text::iequals(name, "model"))) {
            const auto found = std::find_if(drawing.layouts.begin(), drawing.layouts.end(), [&](const auto& l) {
                return doc::text::iequals(l.name, name);
            });
            if (found == drawing.layouts.end()) return std::unexpected(invalid(fmt::format("no layout `{}`", name)));
            layout = found->name;
        }
    } else if (active_viewport(*entry) == nullptr) {
        if (const std::string* name = entry->current_space.layout_name()) layout = *name;
    }
    const bool model = !layout.has_value();

    // The page setup, changed only in this copy.
    doc::PlotSettings page;
    const bool metric = drawing.header.get("MEASUREMENT") != nullptr &&
                        drawing.header.get("MEASUREMENT")->as_i64() == std::optional<std::int64_t>(1);
    if (!model) {
        const auto found = std::find_if(drawing.layouts.begin(), drawing.layouts.end(),
                                        [&](const auto& l) { return l.name == *layout; });
        if (found != drawing.layouts.end()) page = found->page;
    } else if (metric) {
        if (const auto a4 = render::paper_size_by_name("A4")) {
            page.paper = std::string(a4->display_name);
            page.width_mm = a4->width_mm;
            page.height_mm = a4->height_mm;
        }
    }
    if (params.is_object() && params.contains("paper") && params.at("paper").is_string()) {
        const std::string name = params.at("paper").get<std::string>();
        const auto paper = render::paper_size_by_name(name);
        if (!paper) return std::unexpected(invalid(fmt::format("unknown paper size `{}`", name)));
        page.paper = std::string(paper->display_name);
        page.width_mm = paper->width_mm;
        page.height_mm = paper->height_mm;
    }
    if (auto landscape = bool_param(params, "landscape")) page.landscape = *landscape;

    const std::optional<bool> fit_param = bool_param(params, "fit");
    const bool scale_key = params.is_object() && params.contains("scale");
    render::PlotArea area;
    if (!model && !(fit_param == std::optional<bool>(false) && scale_key)) area = render::plot_area(page);

    // The sheet and its printable area, in paper units.
    const double divisor = page.paper_mm || metric ? 1.0 : 25.4;
    const auto usable_size = [](double v, double fallback) {
        return std::min(std::isfinite(v) && v > 0.0 ? v : fallback, 100000.0);
    };
    const double w = usable_size(page.width_mm, 215.9);
    const double h = usable_size(page.height_mm, 279.4);
    const double sheet_w = (page.landscape ? std::max(w, h) : std::min(w, h)) / divisor;
    const double sheet_h = (page.landscape ? std::min(w, h) : std::max(w, h)) / divisor;
    std::array<double, 4> margins{};
    for (std::size_t i = 0; i < 4; ++i) {
        const double m = page.margins_mm[i];
        margins[i] = (std::isfinite(m) && m >= 0.0 ? m : 0.0) / divisor;
    }
    Box printable{0.0, 0.0, sheet_w, sheet_h};
    if (margins[0] + margins[2] < sheet_w && margins[1] + margins[3] < sheet_h)
        printable = Box{margins[0], margins[1], sheet_w - margins[2], sheet_h - margins[3]};
    const double area_w = span(printable.x0, printable.x1);
    const double area_h = span(printable.y0, printable.y1);

    const bool lineweights = bool_param(params, "lineweights").value_or(model ? true : page.lineweights);
    bool transparency = bool_param(params, "plotTransparency").value_or(page.plot_transparency);
    if (session.settings.plot_transparency_override == 0) transparency = false;
    if (session.settings.plot_transparency_override == 2) transparency = true;

    std::optional<double> scale_param;
    if (params.is_object() && scale_key && params.at("scale").is_number()) {
        const double v = params.at("scale").get<double>();
        if (std::isfinite(v) && v > 0.0) scale_param = v;
    }
    double s = scale_param ? *scale_param : area.use_scale ? area.scale : 1.0;
    const bool fit = fit_param ? *fit_param : model ? true : (scale_param ? false : area.fit);

    std::uint32_t width = kDefaultWidth;
    if (params.is_object() && params.contains("width")) {
        const nlohmann::json& v = params.at("width");
        if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0))
            width = clamp_pixels(static_cast<double>(v.get<std::uint64_t>()));
    }
    const double raw_height = std::round(width * sheet_h / sheet_w);
    const std::uint32_t height = std::isfinite(raw_height) ? clamp_pixels(raw_height) : width;

    const doc::Space space = model ? doc::Space::model() : doc::Space::paper(*layout);
    Box window_box;
    if (area.window) window_box = Box{area.window->min_x, area.window->min_y, area.window->max_x, area.window->max_y};
    if (fit) {
        Box extents = window_box;
        if (!area.window) {
            const geom::Extents e = drawing.extents(space);
            extents = Box{e.min.x, e.min.y, e.max.x, e.max.y};
        }
        s = fit_scale(extents, area_w, area_h);
    }

    render::RenderSettings settings;
    const double tolerance = 0.5 / (s * width / sheet_w);
    settings.curve_tolerance = std::isfinite(tolerance) && tolerance > 0.0 ? tolerance : 0.01;
    settings.lineweights = lineweights;
    settings.transparency = transparency;
    const render::DisplayList list = render::build_display_list(drawing, space, settings, false);

    Box extents = window_box;
    if (!area.window && list.extents.valid())
        extents = Box{list.extents.min_x, list.extents.min_y, list.extents.max_x, list.extents.max_y};
    if (!area.window && !list.extents.valid()) extents = Box{};
    if (fit) s = fit_scale(extents, area_w, area_h);
    double px = 0.0, py = 0.0, dx = 0.0, dy = 0.0;
    if (area.window && !area.centre) {
        px = printable.x0;
        py = printable.y0;
        dx = extents.x0;
        dy = extents.y0;
    } else if (area.window || model || fit) {
        px = printable.cx();
        py = printable.cy();
        dx = extents.cx();
        dy = extents.cy();
    }
    const auto to_drawing_x = [&](double paper_x) { return (paper_x - px) / s + dx; };
    const auto to_drawing_y = [&](double paper_y) { return (paper_y - py) / s + dy; };
    const double wx0 = std::min(to_drawing_x(0.0), to_drawing_x(sheet_w));
    const double wx1 = std::max(to_drawing_x(0.0), to_drawing_x(sheet_w));
    const double wy0 = std::min(to_drawing_y(0.0), to_drawing_y(sheet_h));
    const double wy1 = std::max(to_drawing_y(0.0), to_drawing_y(sheet_h));
    if (!std::isfinite(wx0) || !std::isfinite(wx1) || !std::isfinite(wy0) || !std::isfinite(wy1))
        return std::unexpected(invalid("the drawing is too large to preview at this scale"));

    double ppu = std::min(width / std::max(span(wx0, wx1), 1e-9), height / std::max(span(wy0, wy1), 1e-9));
    if (!(std::isfinite(ppu) && ppu > 0.0)) ppu = 1.0;
    render::RasterView view;
    view.centre_x = wx0 / 2.0 + wx1 / 2.0;
    view.centre_y = wy0 / 2.0 + wy1 / 2.0;
    view.scale = ppu;
    view.width = width;
    view.height = height;
    render::RasterStyle style;
    const double px_per_mm = (width / sheet_w) / divisor;
    style.px_per_mm = lineweights && std::isfinite(px_per_mm) ? static_cast<float>(px_per_mm) : 0.0f;
    style.background = {255, 255, 255};
    auto image = render::paint_raster(list, view, style);
    if (!image) return std::unexpected(invalid("rendering the preview failed"));

    if (model || fit || area.window) {
        const auto pixel_x = [&](double paper_x) { return (to_drawing_x(paper_x) - view.centre_x) * ppu + width / 2.0; };
        const auto pixel_y = [&](double paper_y) {
            return height / 2.0 - (to_drawing_y(paper_y) - view.centre_y) * ppu;
        };
        const double x0 = pixel_x(printable.x0), x1 = pixel_x(printable.x1);
        const double y0 = pixel_y(printable.y1), y1 = pixel_y(printable.y0);
        render::whiten_outside(*image, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
    }
    auto png = render::encode_png(*image);
    if (!png) return std::unexpected(invalid("rendering the preview failed"));
    return nlohmann::json{{"data", file::base64_encode(*png)},
                          {"width", width},
                          {"height", height},
                          {"layout", model ? std::string("Model") : *layout},
                          {"paper", page.paper}};
}

}  // namespace plandrix::engine::cmd::exchange
