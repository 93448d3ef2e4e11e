#include "mcp/render_request.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "doc/color.hpp"
#include "doc/text.hpp"
#include "engine/cmd/file/atomic.hpp"
#include "render/build.hpp"
#include "render/raster.hpp"
#include "render/sheet.hpp"

namespace plandrix::mcp {

namespace {

constexpr std::array<std::string_view, 5> kBuiltinTables{"default.ctb", "monochrome.ctb", "grayscale.ctb",
                                                         "default.stb", "monochrome.stb"};
constexpr std::size_t kListedDrawingTables = 10;
constexpr std::size_t kQuotedChars = 40;
constexpr std::array<std::uint8_t, 3> kWhite{255, 255, 255};
constexpr double kFitMargin = 0.05;

bool names_object_properties(const std::string& text) { return text.empty() || doc::text::ascii_lower(text) == "none"; }

std::expected<std::shared_ptr<const doc::PlotStyleTable>, std::string> plot_style_of(const doc::Document& document,
                                                                                     const std::string& text) {
    if (names_object_properties(text)) {
        doc::PlotStyleTable object_properties;
        object_properties.name = "None";
        object_properties.description = "Object properties";
        return std::make_shared<const doc::PlotStyleTable>(std::move(object_properties));
    }
    const std::string lower = doc::text::ascii_lower(text);
    std::optional<doc::PlotStyleTable> table;
    if (std::find(kBuiltinTables.begin(), kBuiltinTables.end(), lower) != kBuiltinTables.end())
        table = doc::PlotStyleTable::builtin(lower);
    if (!table) table = doc::PlotStyleTable::by_name(document, lower);
    if (table) return std::make_shared<const doc::PlotStyleTable>(std::move(*table));

    std::string names;
    for (std::string_view name : kBuiltinTables) names += (names.empty() ? "" : ", ") + std::string(name);
    const auto& own = document.plot_style_tables;
    for (std::size_t i = 0; i < own.size() && i < kListedDrawingTables; ++i) names += ", " + own[i].name;
    if (own.size() > kListedDrawingTables)
        names += fmt::format(" and {} more of the drawing's", own.size() - kListedDrawingTables);
    return std::unexpected(fmt::format("unknown plot style table `{}`: use none or one of {}",
                                       doc::text::first_chars(text, kQuotedChars), names));
}

std::optional<std::array<std::uint8_t, 3>> background_of(const std::string& text) {
    const std::string lower = doc::text::ascii_lower(text);
    if (lower == "dark") return kDarkBackground;
    if (lower == "white" || lower == "paper") return kWhite;
    const bool hex = lower.size() == 7 && lower.front() == '#' &&
                     std::all_of(lower.begin() + 1, lower.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    if (!hex) return std::nullopt;
    const auto rgb = doc::Rgb::parse_hex(lower);
    if (!rgb) return std::nullopt;
    return std::array<std::uint8_t, 3>{rgb->r, rgb->g, rgb->b};
}

// A size parameter as the image-size rule for a window reads it: a number
// taken to a whole count of pixels.
std::optional<std::uint32_t> window_side(const nlohmann::json& params, const char* key) {
    if (!params.is_object()) return std::nullopt;
    const auto it = params.find(key);
    if (it == params.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (std::isnan(v)) return 0u;
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, 4294967295.0));
}

// A size parameter without a window: clamped to 16 to 8192 pixels.
std::uint32_t image_side(const nlohmann::json& params, const char* key, double fallback) {
    double v = fallback;
    if (params.is_object())
        if (const auto it = params.find(key); it != params.end() && it->is_number()) v = it->get<double>();
    if (std::isnan(v)) v = 16.0;
    return static_cast<std::uint32_t>(std::clamp(v, 16.0, 8192.0));
}

// The view the editor shows for the document's current space.
engine::View shown_view(const engine::DocumentEntry& entry) {
    const std::string* layout = entry.current_space.layout_name();
    if (layout == nullptr) return entry.views.model;
    const auto it = entry.views.layouts.find(*layout);
    return it == entry.views.layouts.end() ? engine::View{} : it->second;
}

}  // namespace

std::expected<RenderOptions, std::string> render_options_from_json(const doc::Document& document,
                                                                   const nlohmann::json& params) {
    RenderOptions options;
    if (!params.is_object()) return options;
    if (const auto it = params.find("plot_style"); it != params.end()) {
        if (!it->is_string()) return std::unexpected(std::string("`plot_style` must be a string"));
        const std::string& text = it->get_ref<const std::string&>();
        auto table = plot_style_of(document, text);
        if (!table) return std::unexpected(table.error());
        options.plot_style = std::move(*table);
        // A real table prints as on paper; the object-properties table keeps
        // the canvas.
        if (!names_object_properties(text)) options.background = kWhite;
    }
    if (const auto it = params.find("background"); it != params.end()) {
        if (!it->is_string()) return std::unexpected(std::string("`background` must be a string"));
        const std::string text = it->get<std::string>();
        const auto colour = background_of(text);
        if (!colour)
            return std::unexpected(fmt::format(
                "unknown background `{}`: use \"dark\" (the default without a plot style), \"white\" (the default "
                "with one), \"paper\" or \"#rrggbb\"",
                doc::text::first_chars(text, kQuotedChars)));
        options.background = *colour;
    }
    return options;
}

std::optional<render::Rect> render_window(const nlohmann::json& params) {
    if (!params.is_object()) return std::nullopt;
    const auto it = params.find("window");
    if (it == params.end() || !it->is_array() || it->size() != 2) return std::nullopt;
    double v[4];
    for (std::size_t corner = 0; corner < 2; ++corner) {
        const nlohmann::json& p = (*it)[corner];
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return std::nullopt;
        v[corner * 2] = p[0].get<double>();
        v[corner * 2 + 1] = p[1].get<double>();
    }
    if (!std::all_of(std::begin(v), std::end(v), [](double d) { return std::isfinite(d); })) return std::nullopt;
    const render::Rect r{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
    if (!(r.max_x - r.min_x > 0.0) || !(r.max_y - r.min_y > 0.0)) return std::nullopt;
    return r;
}

std::expected<nlohmann::json, std::string> render_current_drawing(const engine::Session& session,
                                                                  const nlohmann::json& params) {
    const std::uint32_t width = image_side(params, "width", 1600.0);
    const std::uint32_t height = image_side(params, "height", 1000.0);
    const engine::DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(engine::CommandError::no_document().message());
    const doc::Document& drawing = *entry->model;
    const std::optional<render::Rect> window = render_window(params);
    auto options = render_options_from_json(drawing, params);
    if (!options) return std::unexpected(options.error());

    const auto fit_param = params.is_object() ? params.find("fit") : params.end();
    const bool fit_false = params.is_object() && fit_param != params.end() && fit_param->is_boolean() &&
                           !fit_param->get<bool>();
    // The view is known before the build except when the drawing is fitted;
    // the space's extents stand in for the list's to choose the detail.
    render::FitView fit;
    bool scale_known = true;
    if (window) {
        fit = render::image_size_for_window(*window, window_side(params, "width"), window_side(params, "height"));
    } else if (fit_false) {
        const engine::View shown = shown_view(*entry);
        fit.centre_x = shown.centre.x;
        fit.centre_y = shown.centre.y;
        fit.scale = height / std::max(shown.height, 1e-12);
        fit.width = width;
        fit.height = height;
    } else if (const geom::Extents e = drawing.extents(entry->current_space); !e.is_empty()) {
        fit = render::fit_view(render::Rect{e.min.x, e.min.y, e.max.x, e.max.y}, width, height, kFitMargin);
    } else {
        scale_known = false;
    }

    // Curves are drawn to about half a pixel.
    render::RenderSettings settings;
    settings.plot_style_table = options->plot_style;
    if (window) settings.window = std::array<double, 4>{window->min_x, window->min_y, window->max_x, window->max_y};
    if (const double half_pixel = 0.5 / fit.scale; scale_known && std::isfinite(half_pixel) && half_pixel > 0.0)
        settings.curve_tolerance = half_pixel;
    const render::DisplayList list = render::build_display_list(drawing, entry->current_space, settings, false);
    if (!window && !fit_false) {
        const render::Extents& e = list.extents;
        fit = render::fit_view(render::Rect{e.min_x, e.min_y, e.max_x, e.max_y}, width, height, kFitMargin);
    }
    render::RasterView view;
    view.centre_x = fit.centre_x;
    view.centre_y = fit.centre_y;
    view.scale = fit.scale;
    view.width = fit.width;
    view.height = fit.height;
    render::RasterStyle style;
    style.background = options->background;
    const auto png = render::paint_to_image(list, view, style);
    if (!png) return std::unexpected(std::string("render failed"));

    nlohmann::json reply{{"pngBase64", engine::cmd::file::base64_encode(*png)},
                         {"width", fit.width},
                         {"height", fit.height},
                         {"truncated", list.truncated}};
    if (params.is_object())
        if (const auto it = params.find("path"); it != params.end() && it->is_string()) {
            const std::string path = it->get<std::string>();
            const std::optional<std::string> created = engine::cmd::file::resolved_path_text(path);
            const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
            if (auto written = engine::cmd::file::save_document_to_path(path, bytes); !written)
                return std::unexpected(fmt::format("{}: {}", path, written.error().message()));
            if (created) reply["createdFolder"] = *created;
        }
    return reply;
}

}  // namespace plandrix::mcp
