#pragma once

// The process-wide table through which the engine reaches plotting and the
// picture exports (PDF, PNG, SVG), which live in the io library. Each
// program installs it once at start, beside the file hooks; until then the
// plotting commands fail with "plotting is not available in this build" and
// picture exports with "file formats are not available in this build".

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "doc/space.hpp"

namespace plandrix::engine::plot_hooks {

inline constexpr std::string_view kNotAvailable = "plotting is not available in this build";

// A drawing, the sheet (model space or a layout's paper space) and the plot
// options as JSON -> the bytes of the plotted file, or the message of the
// failure.
using PlotHook = std::function<std::expected<std::vector<std::uint8_t>, std::string>(
    const doc::Document&, const doc::Space&, const nlohmann::json& options)>;

// A drawing and a target name whose extension (svg, png or pdf) picks the
// picture; the optional window {min x, min y, max x, max y} limits it to a
// part of model space -> the file bytes, or the message of the failure.
using ExportHook = std::function<std::expected<std::vector<std::uint8_t>, std::string>(
    const doc::Document&, std::string_view path, const std::optional<std::array<double, 4>>& window)>;

struct PlotHooks {
    PlotHook plot;
    ExportHook export_file;
};

void install(PlotHooks hooks);
// None until installed.
std::optional<PlotHooks> installed();

}  // namespace plandrix::engine::plot_hooks
