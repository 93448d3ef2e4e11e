#pragma once

// Rendering the current drawing to a PNG for a control request (ui.render):
// the options a request may give, the window it may ask for, and the whole
// request as the headless back end answers it.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "doc/plot_style.hpp"
#include "engine/session.hpp"
#include "render/clip.hpp"

namespace plandrix::mcp {

// The canvas colour, the default without a plot style table.
inline constexpr std::array<std::uint8_t, 3> kDarkBackground{33, 40, 48};

struct RenderOptions {
    // None: the drawing's on-screen colours (a layout that shows its own
    // plot styles draws with its table). The object-properties table draws
    // every object with its own properties.
    std::shared_ptr<const doc::PlotStyleTable> plot_style;
    std::array<std::uint8_t, 3> background = kDarkBackground;
};

// Reads `plot_style` ("none" or "" for the object-properties table, a
// built-in table or one the drawing holds) and `background` ("dark",
// "white", "paper" or "#rrggbb"; white by default once a table is chosen).
// Fails with "`plot_style` must be a string", "unknown plot style table
// `{}`: use none or one of {}", "`background` must be a string" or "unknown
// background `{}`: use ...".
std::expected<RenderOptions, std::string> render_options_from_json(const doc::Document& document,
                                                                   const nlohmann::json& params);

// `window` when it is [[x0, y0], [x1, y1]] of four finite numbers spanning a
// rectangle of some width and height, normalised; none otherwise.
std::optional<render::Rect> render_window(const nlohmann::json& params);

// ui.render of the headless back end: {pngBase64, width, height, truncated,
// createdFolder?}, the PNG also written to `path` when one is given.
std::expected<nlohmann::json, std::string> render_current_drawing(const engine::Session& session,
                                                                  const nlohmann::json& params);

}  // namespace plandrix::mcp
