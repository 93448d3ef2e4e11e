#include "io/plot/options.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "io/payload/hyperlinks.hpp"

namespace plandrix::io::plot {

namespace {

const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<double> number(const nlohmann::json* v) {
    if (v == nullptr || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<bool> boolean(const nlohmann::json* v) {
    if (v == nullptr || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

std::optional<std::string> text(const nlohmann::json* v) {
    if (v == nullptr || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<std::array<double, 2>> read_offset(const nlohmann::json& value) {
    if (!value.is_array() || value.size() != 2) return std::nullopt;
    std::array<double, 2> out{};
    for (std::size_t i = 0; i < 2; ++i) {
        if (!value[i].is_number()) return std::nullopt;
        out[i] = value[i].get<double>();
        if (!std::isfinite(out[i]) || std::fabs(out[i]) > kMaxPlotOffset) return std::nullopt;
    }
    return out;
}

std::optional<std::array<double, 4>> read_margins(const nlohmann::json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<double> numbers;
    const std::size_t looked = std::min<std::size_t>(value.size(), 5);
    for (std::size_t i = 0; i < looked; ++i)
        if (value[i].is_number()) numbers.push_back(value[i].get<double>());
    if (numbers.size() != 4) return std::nullopt;
    std::array<double, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        const double v = numbers[i];
        if (!(v >= 0.0 && v <= 1000.0)) return std::nullopt;
        out[i] = v == 0.0 ? 0.0 : v;  // a negative zero counts as 0
    }
    return out;
}

}  // namespace

std::optional<std::array<double, 4>> read_window(const nlohmann::json& value) {
    if (!value.is_array() || value.size() < 2) return std::nullopt;
    std::array<double, 4> c{};
    for (std::size_t corner = 0; corner < 2; ++corner) {
        const nlohmann::json& p = value[corner];
        if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) return std::nullopt;
        c[corner * 2] = p[0].get<double>();
        c[corner * 2 + 1] = p[1].get<double>();
    }
    if (!std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); })) return std::nullopt;
    const std::array<double, 4> w{std::min(c[0], c[2]), std::min(c[1], c[3]), std::max(c[0], c[2]),
                                  std::max(c[1], c[3])};
    if (!(w[2] - w[0] > 0.0) || !(w[3] - w[1] > 0.0)) return std::nullopt;
    return w;
}

PlotOptions read_options(const nlohmann::json& json) {
    PlotOptions o;
    if (!json.is_object()) return o;
    const auto width = number(member(json, "width"));
    const auto height = number(member(json, "height"));
    if (width && height && std::isfinite(*width) && std::isfinite(*height) && *width > 0.0 && *height > 0.0)
        o.paper_size = std::array{*width, *height};
    if (const auto s = number(member(json, "scale")); s && std::isfinite(*s) && *s > 0.0) o.scale = *s;
    if (const auto* v = member(json, "offset")) o.offset = read_offset(*v);
    if (const auto* v = member(json, "window")) o.window = read_window(*v);
    if (const auto* v = member(json, "margins")) o.margins = read_margins(*v);
    if (auto t = text(member(json, "title"))) o.title = std::move(*t);
    if (const auto* v = member(json, "links")) o.links = payload::plot_links(*v);
    if (auto t = text(member(json, "plotStyleTable")))
        o.plot_style_table = std::string(doc::text::first_chars(*t, kMaxPlotStyleNameChars));
    o.paper = text(member(json, "paper"));
    o.compress = boolean(member(json, "compress")).value_or(true);
    o.layers = boolean(member(json, "layers")).value_or(true);
    o.off_layers = boolean(member(json, "offLayers")).value_or(false);
    if (auto t = text(member(json, "text"))) o.text_as_geometry = doc::text::iequals(*t, "geometry");
    o.hyperlinks = boolean(member(json, "hyperlinks")).value_or(true);
    o.landscape = boolean(member(json, "landscape"));
    o.fit = boolean(member(json, "fit"));
    o.center = boolean(member(json, "center"));
    o.lineweights = boolean(member(json, "lineweights"));
    o.plot_transparency = boolean(member(json, "plotTransparency"));
    return o;
}

std::expected<void, std::string> parse_offset(const nlohmann::json& json) {
    if (!json.is_object()) return {};
    const auto* v = member(json, "offset");
    if (v == nullptr || read_offset(*v)) return {};
    return std::unexpected(fmt::format("plot offset must contain exactly two finite values from -{} to {} mm",
                                       static_cast<long long>(kMaxPlotOffset),
                                       static_cast<long long>(kMaxPlotOffset)));
}

}  // namespace plandrix::io::plot
