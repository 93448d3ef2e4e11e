#pragma once

// Fills the engine's plot hooks with the plot entry and the picture exports
// of the io library, so that the engine's plotting and export commands reach
// them without the engine depending on io.

#include "engine/plot_hooks.hpp"
#include "io/export_png.hpp"
#include "io/open.hpp"
#include "io/plot/plot.hpp"

namespace plandrix::console {

inline void install_io_plot_hooks() {
    engine::plot_hooks::PlotHooks hooks;
    hooks.plot = [](const doc::Document& document, const doc::Space& space,
                    const nlohmann::json& options) -> std::expected<std::vector<std::uint8_t>, std::string> {
        auto bytes = io::plot::plot(document, space, options);
        if (!bytes) return std::unexpected(bytes.error().message());
        return std::move(*bytes);
    };
    hooks.export_file = [](const doc::Document& document, std::string_view path,
                           const std::optional<std::array<double, 4>>& window)
        -> std::expected<std::vector<std::uint8_t>, std::string> {
        auto bytes = io::export_image(document, io::path_extension(path), window);
        if (!bytes) return std::unexpected(bytes.error().message());
        return std::move(*bytes);
    };
    engine::plot_hooks::install(std::move(hooks));
}

}  // namespace plandrix::console
