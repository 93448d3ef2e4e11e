#include "engine/tiled_viewports.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "doc/text.hpp"
#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine {

namespace {

bool is_active_name(const std::string& name) { return doc::text::iequals(name, "*Active"); }

const doc::VportConfig* tiled_active(const doc::Document& d) {
    for (const doc::VportConfig& c : d.vport_configs) {
        if (is_active_name(c.name) && c.tiles.size() > 1) return &c;
    }
    return nullptr;
}

std::array<double, 4> rect_of(const doc::ViewportTile& t) {
    return {t.lower_left.x, t.lower_left.y, t.upper_right.x, t.upper_right.y};
}

View view_of(const doc::ViewportTile& t) { return View{t.center, t.height, t.twist}; }

void show(doc::ViewportTile& t, const View& v) {
    t.center = v.centre;
    t.height = v.height;
    t.twist = v.twist;
}

}  // namespace

ActiveVports active_vports_config(const DocumentEntry& entry, double width, double height) {
    const View model_view = entry.views.model;
    const double h = std::max(height, 1.0);
    ActiveVports out;
    const doc::VportConfig* config = tiled_active(*entry.model);
    if (config == nullptr) {
        doc::ViewportTile one;
        show(one, model_view);
        one.aspect = width / h;
        out.tiles.push_back(one);
        return out;
    }
    out.tiles = config->tiles;
    const std::size_t m = out.tiles.size();
    const TileState& live = entry.tiles;
    bool matches = live.rects.size() == m && live.views.size() == m;
    for (std::size_t i = 0; matches && i < m; ++i) matches = live.rects[i] == rect_of(out.tiles[i]);
    if (matches) {
        for (std::size_t i = 0; i < m; ++i) show(out.tiles[i], live.views[i]);
        out.current = std::min(live.current, m - 1);
    }
    show(out.tiles[out.current], model_view);
    const doc::ViewportTile& cur = out.tiles[out.current];
    const double cw = std::max(cur.upper_right.x - cur.lower_left.x, 1e-6);
    const double ch = std::max(cur.upper_right.y - cur.lower_left.y, 1e-6);
    for (doc::ViewportTile& t : out.tiles) {
        const double tw = (t.upper_right.x - t.lower_left.x) * width / cw;
        const double th = (t.upper_right.y - t.lower_left.y) * h / ch;
        t.aspect = std::max(tw / std::max(th, 1e-6), 1e-6);
    }
    return out;
}

// --- The session's tiles --------------------------------------------------------

std::vector<doc::ViewportTile> Session::tiled_viewport_frames() const {
    const DocumentEntry* entry = current_document();
    if (entry == nullptr || !entry->current_space.is_model() || tiled_active(*entry->model) == nullptr) return {};
    return active_vports_config(*entry, viewport_width, viewport_height).tiles;
}

std::expected<void, CommandError> Session::set_active_tiled_viewport(std::size_t index) {
    DocumentEntry* entry = current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const ActiveVports config = active_vports_config(*entry, viewport_width, viewport_height);
    if (index >= config.tiles.size() || config.tiles.size() < 2) return std::unexpected(CommandError::plain("No such viewport."));
    if (index == config.current) return {};
    TileState state;
    for (const doc::ViewportTile& t : config.tiles) {
        state.rects.push_back(rect_of(t));
        View v = view_of(t);
        if (!std::isfinite(v.twist)) v.twist = 0.0;
        state.views.push_back(v);
    }
    state.current = index;
    const View chosen = state.views[index];
    entry->tiles = std::move(state);
    if (chosen.is_valid()) apply_view(*entry, chosen);
    ++entry->revision;
    return {};
}

std::expected<void, CommandError> Session::click_tiled_viewport(std::size_t index) {
    if (const std::optional<Prompt> p = prompt();
        p && (p->message == "Select viewport to join" || p->message == "Select dominant viewport")) {
        return handle_input(Input::Text{std::to_string(index + 1)});
    }
    return set_active_tiled_viewport(index);
}

std::optional<std::string> Session::matching_named_viewports() const {
    const DocumentEntry* entry = current_document();
    if (entry == nullptr) return std::nullopt;
    const std::vector<doc::ViewportTile> current =
        active_vports_config(*entry, viewport_width, viewport_height).tiles;
    auto near = [](const std::array<double, 4>& a, const std::array<double, 4>& b) {
        for (std::size_t i = 0; i < 4; ++i) {
            if (!(std::abs(a[i] - b[i]) < 1e-6)) return false;
        }
        return true;
    };
    for (const doc::VportConfig& c : entry->model->vport_configs) {
        if (is_active_name(c.name) || c.tiles.size() != current.size()) continue;
        const bool all = std::all_of(c.tiles.begin(), c.tiles.end(), [&](const doc::ViewportTile& t) {
            return std::any_of(current.begin(), current.end(),
                               [&](const doc::ViewportTile& u) { return near(rect_of(t), rect_of(u)); });
        });
        if (all) return c.name;
    }
    return std::nullopt;
}

}  // namespace plandrix::engine
