#include "engine/cmd/view/vports.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/rows.hpp"
#include "engine/cmd/view/vports_prompts.hpp"
#include "engine/json_params.hpp"
#include "engine/name_pattern.hpp"
#include "engine/session.hpp"
#include "engine/tiled_viewports.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine::cmd::view::vports {

namespace {

using nlohmann::json;
namespace text = doc::text;

constexpr std::string_view kVports = "-vports";
constexpr double kMinTileSide = 0.015624;

bool is_active_name(std::string_view name) { return text::iequals(name, "*Active"); }

TileRect rect_of(const doc::ViewportTile& t) {
    return {t.lower_left.x, t.lower_left.y, t.upper_right.x, t.upper_right.y};
}

doc::ViewportTile with_rect(doc::ViewportTile t, const TileRect& r) {
    t.lower_left = {r[0], r[1]};
    t.upper_right = {r[2], r[3]};
    return t;
}

CommandError invalid(std::string_view command, std::string message) {
    return CommandError::invalid_params(std::string(command), std::move(message));
}

std::expected<ActiveVports, CommandError> on_display(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    return active_vports_config(*entry, session.viewport_width, session.viewport_height);
}

const doc::VportConfig* saved_config(const doc::Document& d, std::string_view name) {
    for (const doc::VportConfig& c : d.vport_configs)
        if (!is_active_name(c.name) && text::iequals(c.name, name)) return &c;
    return nullptr;
}

bool matches_any(const std::vector<std::string>& patterns, std::string_view name) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return wildcard_match(p, name); });
}

json summaries(const doc::Document& d, const std::vector<std::string>* patterns) {
    json out = json::array();
    for (const doc::VportConfig& c : d.vport_configs)
        if (!is_active_name(c.name) && (patterns == nullptr || matches_any(*patterns, c.name)))
            out.push_back(json{{"name", c.name}, {"viewports", c.tiles.size()}});
    return out;
}

std::expected<json, CommandError> run_mview(Session& session, json params) {
    const CommandSpec* mview = find_command("mview");
    if (mview == nullptr || !mview->run) return std::unexpected(CommandError::unknown_command("mview"));
    return mview->run(session, params);
}

}  // namespace

std::expected<std::optional<std::size_t>, CommandError> tile_number_param(const json& params, std::string_view key,
                                                                          std::size_t n) {
    const json* v = param_value(params, key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    std::uint64_t number = json_integer_param(*v).value_or(0);
    if (v->is_number_float()) number = 0;
    if (number < 1 || number > n)
        return std::unexpected(invalid(kVports, fmt::format("`{}` must be a viewport number from 1 to {}", key, n)));
    return static_cast<std::size_t>(number - 1);
}

std::vector<std::string> name_list_param(const json& params) {
    const json* v = param_value(params, "names");
    if (v == nullptr) v = param_value(params, "name");
    std::vector<std::string> out;
    const auto take = [&](std::string_view piece) {
        const std::string_view t = text::trim(piece);
        if (!t.empty() && out.size() < 1000) out.emplace_back(t);
    };
    if (v == nullptr) return out;
    if (v->is_string()) {
        for (const std::string& piece : split_name_list(v->get_ref<const std::string&>())) take(piece);
    } else if (v->is_array()) {
        for (const json& e : *v)
            if (e.is_string()) take(e.get_ref<const std::string&>());
    }
    return out;
}

std::expected<void, CommandError> require_model_tab(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry != nullptr && (!entry->current_space.is_model() || entry->block_editor))
        return std::unexpected(CommandError::plain("Tiled viewports are for the Model tab; use MVIEW in a layout."));
    return {};
}

std::expected<void, CommandError> apply_active_vports(Session& session, std::vector<doc::ViewportTile> tiles,
                                                      std::size_t current) {
    if (tiles.empty()) return std::unexpected(CommandError::plain("A viewport configuration needs a viewport."));
    const std::size_t first = std::min(current, tiles.size() - 1);
    std::rotate(tiles.begin(), tiles.begin() + static_cast<std::ptrdiff_t>(first),
                tiles.begin() + static_cast<std::ptrdiff_t>(first) + 1);
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    doc::Document& d = doc::make_mut(entry->model);
    std::erase_if(d.vport_configs, [](const doc::VportConfig& c) { return is_active_name(c.name); });
    entry->tiles = TileState{};
    if (tiles.size() >= 2) {
        d.vport_configs.insert(d.vport_configs.begin(), doc::VportConfig{"*Active", tiles});
        for (const doc::ViewportTile& t : tiles) {
            entry->tiles.rects.push_back(rect_of(t));
            entry->tiles.views.push_back(View{t.center, t.height, std::isfinite(t.twist) ? t.twist : 0.0});
        }
    }
    if (entry->current_space.is_model() && active_viewport(*entry) == nullptr) {
        const doc::ViewportTile& t = tiles.front();
        const View v{t.center, t.height, std::isfinite(t.twist) ? t.twist : 0.0};
        if (v.is_valid()) apply_view(*entry, v);
    }
    ++entry->revision;
    return {};
}

std::optional<std::vector<doc::ViewportTile>> vports_config_by_name(const Session& session, std::string_view name) {
    const std::string_view wanted = text::trim(name);
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::nullopt;
    if (is_active_name(wanted))
        return active_vports_config(*entry, session.viewport_width, session.viewport_height).tiles;
    if (const doc::VportConfig* c = saved_config(*entry->model, wanted)) return c->tiles;
    return std::nullopt;
}

std::vector<std::string> current_vports_configs(const Session& session) {
    std::vector<std::string> out;
    if (const DocumentEntry* entry = session.current_document())
        for (const doc::VportConfig& c : entry->model->vport_configs)
            if (!is_active_name(c.name)) out.push_back(c.name);
    return out;
}

bool is_valid_vports_name(std::string_view name) {
    if (name.empty() || name.front() == '*') return false;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = 0;
        const std::size_t len = text::decode_utf8(name, i, c);
        if (len == 0) return false;
        if (c < 128 && std::string_view("<>/\\\":;?*|,=`").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
        ++characters;
        i += len;
    }
    return characters <= 255;
}

std::optional<std::vector<TileRect>> split_tile_rect(const TileRect& r, std::size_t count,
                                                     std::string_view arrangement_text) {
    const std::string a = text::ascii_lower(text::trim(arrangement_text));
    const double x0 = r[0], y0 = r[1], x1 = r[2], y1 = r[3];
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2, w = x1 - x0, h = y1 - y0;
    const auto is = [&](std::initializer_list<std::string_view> words) {
        return std::find(words.begin(), words.end(), a) != words.end();
    };
    using R = std::vector<TileRect>;
    if (count == 2) {
        if (is({"", "v", "vertical"})) return R{{x0, y0, mx, y1}, {mx, y0, x1, y1}};
        if (is({"h", "horizontal"})) return R{{x0, my, x1, y1}, {x0, y0, x1, my}};
        return std::nullopt;
    }
    if (count == 3) {
        if (is({"", "r", "right"})) return R{{mx, y0, x1, y1}, {x0, my, mx, y1}, {x0, y0, mx, my}};
        if (is({"l", "left"})) return R{{x0, y0, mx, y1}, {mx, my, x1, y1}, {mx, y0, x1, my}};
        if (is({"a", "above"})) return R{{x0, my, x1, y1}, {x0, y0, mx, my}, {mx, y0, x1, my}};
        if (is({"b", "below"})) return R{{x0, y0, x1, my}, {x0, my, mx, y1}, {mx, my, x1, y1}};
        if (is({"v", "vertical"}))
            return R{{x0, y0, x0 + w / 3, y1}, {x0 + w / 3, y0, x0 + w * 2 / 3, y1}, {x0 + w * 2 / 3, y0, x1, y1}};
        if (is({"h", "horizontal"}))
            return R{{x0, y0 + h * 2 / 3, x1, y1}, {x0, y0 + h / 3, x1, y0 + h * 2 / 3}, {x0, y0, x1, y0 + h / 3}};
        return std::nullopt;
    }
    if (count == 4) return R{{x0, my, mx, y1}, {mx, my, x1, y1}, {x0, y0, mx, my}, {mx, y0, x1, my}};
    return std::nullopt;
}

std::optional<TileRect> join_tile_rects(const TileRect& a, const TileRect& b) {
    const auto eq = [](double p, double q) { return std::abs(p - q) < 1e-6; };
    const bool side = eq(a[1], b[1]) && eq(a[3], b[3]) && (eq(a[2], b[0]) || eq(b[2], a[0]));
    const bool stacked = eq(a[0], b[0]) && eq(a[2], b[2]) && (eq(a[3], b[1]) || eq(b[3], a[1]));
    if (!side && !stacked) return std::nullopt;
    return TileRect{std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
}

std::expected<json, CommandError> vports_result_json(const Session& session) {
    auto config = on_display(session);
    if (!config) return std::unexpected(config.error());
    const auto real = [](double x) { return std::isfinite(x) ? json(x) : json(nullptr); };
    json tiles = json::array();
    for (std::size_t i = 0; i < config->tiles.size(); ++i) {
        const doc::ViewportTile& t = config->tiles[i];
        tiles.push_back(json{{"index", i + 1},
                             {"min", {real(t.lower_left.x), real(t.lower_left.y)}},
                             {"max", {real(t.upper_right.x), real(t.upper_right.y)}},
                             {"center", {real(t.center.x), real(t.center.y)}},
                             {"height", real(t.height)},
                             {"twist", real(t.twist * 57.29577951308232)},
                             {"current", i == config->current}});
    }
    return json{{"tiles", std::move(tiles)}};
}

std::expected<json, CommandError> vports_run(Session& session, const json& params) {
    std::string option = "list";
    if (const json* o = param_value(params, "option")) {
        if (o->is_string()) option = text::ascii_lower(text::trim(o->get_ref<const std::string&>()));
        else if (o->is_number()) option = o->dump();
    }
    const auto any = [&](std::initializer_list<std::string_view> words) {
        return std::find(words.begin(), words.end(), option) != words.end();
    };
    std::size_t count = 0;
    if (any({"single", "si", "1"})) count = 1;
    else if (any({"2", "3", "4"})) count = static_cast<std::size_t>(option[0] - '0');
    else if (!any({"join", "j", "save", "s", "restore", "r", "delete", "d", "list", "?"}))
        return std::unexpected(
            invalid(kVports, "option must be single, 2, 3, 4, join, save, restore, delete or list"));

    if (count > 0) {
        const DocumentEntry* entry = session.current_document();
        if ((entry != nullptr && !entry->current_space.is_model()) || param_value(params, "layout") != nullptr) {
            json p = params.is_object() ? params : json::object();
            p.erase("option");
            p["count"] = count;
            return run_mview(session, std::move(p));
        }
    }
    auto shown = on_display(session);
    if (!shown) return std::unexpected(shown.error());
    const std::vector<doc::ViewportTile>& tiles = shown->tiles;
    const std::size_t c = shown->current;

    if (count == 1) {
        if (auto r = require_model_tab(session); !r) return std::unexpected(r.error());
        if (auto r = apply_active_vports(session, {with_rect(tiles[c], {0, 0, 1, 1})}, 0); !r)
            return std::unexpected(r.error());
        return vports_result_json(session);
    }
    if (count > 1) {
        if (auto r = require_model_tab(session); !r) return std::unexpected(r.error());
        const std::optional<std::string_view> apply_to = str_param(params, "applyTo");
        const bool whole = apply_to && text::iequals(*apply_to, "display");
        std::vector<doc::ViewportTile> kept;
        if (!whole)
            for (std::size_t i = 0; i < tiles.size(); ++i)
                if (i != c) kept.push_back(tiles[i]);
        const TileRect rect = whole ? TileRect{0, 0, 1, 1} : rect_of(tiles[c]);
        const std::string_view arrangement = str_param(params, "arrangement").value_or("");
        const auto rects = split_tile_rect(rect, count, arrangement);
        if (!rects)
            return std::unexpected(
                invalid(kVports, fmt::format("unknown arrangement `{}` for {} viewports", arrangement, count)));
        for (const TileRect& r : *rects)
            if (!(r[2] - r[0] >= kMinTileSide) || !(r[3] - r[1] >= kMinTileSide))
                return std::unexpected(CommandError::plain("The current viewport is too small to divide."));
        if (kept.size() + rects->size() > kMaxTiles)
            return std::unexpected(CommandError::plain(fmt::format("At most {} viewports can be shown.", kMaxTiles)));
        const std::size_t first_new = kept.size();
        for (const TileRect& r : *rects) kept.push_back(with_rect(tiles[c], r));
        if (auto r = apply_active_vports(session, std::move(kept), first_new); !r) return std::unexpected(r.error());
        return vports_result_json(session);
    }
    if (any({"join", "j"})) {
        if (auto r = require_model_tab(session); !r) return std::unexpected(r.error());
        auto dominant = tile_number_param(params, "dominant", tiles.size());
        if (!dominant) return std::unexpected(dominant.error());
        auto join = tile_number_param(params, "join", tiles.size());
        if (!join) return std::unexpected(join.error());
        if (!*join) return std::unexpected(invalid(kVports, "`join` (the viewport to join) is required"));
        const std::size_t d = dominant->value_or(c);
        const std::size_t j = **join;
        if (d == j) return std::unexpected(CommandError::plain("Select a different viewport to join."));
        const auto joined = join_tile_rects(rect_of(tiles[d]), rect_of(tiles[j]));
        if (!joined) return std::unexpected(CommandError::plain("The selected viewports do not form a rectangle."));
        std::vector<doc::ViewportTile> next;
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (i != d && i != j) next.push_back(tiles[i]);
        next.push_back(with_rect(tiles[d], *joined));
        const std::size_t last = next.size() - 1;
        if (auto r = apply_active_vports(session, std::move(next), last); !r) return std::unexpected(r.error());
        return vports_result_json(session);
    }
    DocumentEntry* entry = session.current_document();
    if (any({"save", "s"})) {
        if (auto r = require_model_tab(session); !r) return std::unexpected(r.error());
        const std::string name(text::trim(str_param(params, "name").value_or("")));
        if (!is_valid_vports_name(name))
            return std::unexpected(
                CommandError::plain(fmt::format("\"{}\" is not a valid viewport configuration name.", name)));
        std::vector<doc::ViewportTile> saved = tiles;
        std::rotate(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(c),
                    saved.begin() + static_cast<std::ptrdiff_t>(c) + 1);
        auto& list = doc::make_mut(entry->model).vport_configs;
        std::erase_if(list, [&](const doc::VportConfig& v) { return text::iequals(v.name, name); });
        list.push_back(doc::VportConfig{name, std::move(saved)});
        return json{{"name", name}, {"message", fmt::format("Viewport configuration \"{}\" saved.", name)}};
    }
    if (any({"restore", "r"})) {
        if (auto r = require_model_tab(session); !r) return std::unexpected(r.error());
        const std::string name(text::trim(str_param(params, "name").value_or("")));
        const doc::VportConfig* found = saved_config(*entry->model, name);
        if (found == nullptr)
            return std::unexpected(
                CommandError::plain(fmt::format("Could not find viewport configuration \"{}\".", name)));
        if (auto r = apply_active_vports(session, found->tiles, 0); !r) return std::unexpected(r.error());
        return vports_result_json(session);
    }
    if (any({"delete", "d"})) {
        const std::vector<std::string> patterns = name_list_param(params);
        if (patterns.empty()) return std::unexpected(invalid(kVports, "`names` is required"));
        std::vector<std::string> matched;
        for (const doc::VportConfig& v : entry->model->vport_configs)
            if (!is_active_name(v.name) && matches_any(patterns, v.name)) matched.push_back(v.name);
        if (matched.empty())
            return std::unexpected(CommandError::plain("No matching viewport configurations found."));
        std::erase_if(doc::make_mut(entry->model).vport_configs, [&](const doc::VportConfig& v) {
            return !is_active_name(v.name) && std::find(matched.begin(), matched.end(), v.name) != matched.end();
        });
        const std::size_t n = matched.size();
        return json{{"deleted", std::move(matched)}, {"message", fmt::format("{} viewport configuration(s) deleted.", n)}};
    }
    // list
    std::vector<std::string> patterns = name_list_param(params);
    if (patterns.empty()) patterns = {"*"};
    std::string message = "Current configuration:";
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TileRect r = rect_of(tiles[i]);
        message += fmt::format("\n  {}{}  {:.4f},{:.4f}  {:.4f},{:.4f}", i + 1, i == c ? '*' : ' ', r[0], r[1], r[2],
                               r[3]);
    }
    message += "\nSaved configurations:";
    json listed = summaries(*entry->model, &patterns);
    if (listed.empty()) message += "\n  (none)";
    for (const json& s : listed)
        message += fmt::format("\n  {}: {} viewport(s)", s["name"].get<std::string>(), s["viewports"].get<std::size_t>());
    auto result = vports_result_json(session);
    if (!result) return std::unexpected(result.error());
    (*result)["configurations"] = std::move(listed);
    (*result)["message"] = std::move(message);
    return result;
}

std::expected<json, CommandError> vports_activate_run(Session& session, const json& params) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    std::size_t n = 1;
    for (const doc::VportConfig& c : entry->model->vport_configs)
        if (is_active_name(c.name) && c.tiles.size() > 1) {
            n = c.tiles.size();
            break;
        }
    auto index = tile_number_param(params, "index", n);
    if (!index) return std::unexpected(index.error());
    if (!*index) return std::unexpected(invalid("vports.activate", "`index` is required"));
    if (auto r = session.set_active_tiled_viewport(**index); !r) return std::unexpected(r.error());
    return vports_result_json(session);
}

std::expected<json, CommandError> vports_named_run(Session& session, const json& params) {
    bool remove = false;
    if (const json* d = param_value(params, "delete"); d != nullptr && !d->is_null()) {
        if (!d->is_boolean()) return std::unexpected(invalid("vports.named", "`delete` must be true or false"));
        remove = d->get<bool>();
    }
    const std::string name(text::trim(str_param(params, "name").value_or("")));
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    if (name.empty()) {
        const std::optional<std::string> current = session.matching_named_viewports();
        return json{{"current", current ? json(*current) : json(nullptr)},
                    {"configurations", summaries(*entry->model, nullptr)}};
    }
    const doc::VportConfig* found = saved_config(*entry->model, name);
    if (found == nullptr) {
        std::string shown;
        std::size_t characters = 0;
        for (std::size_t i = 0; i < name.size() && characters < 64; ++characters) {
            char32_t ch = 0;
            const std::size_t len = std::max<std::size_t>(text::decode_utf8(name, i, ch), 1);
            shown.append(name, i, len);
            i += len;
        }
        return std::unexpected(CommandError::plain(fmt::format("Could not find viewport configuration \"{}\".", shown)));
    }
    const std::string stored = found->name;
    if (remove) {
        std::erase_if(doc::make_mut(entry->model).vport_configs,
                      [&](const doc::VportConfig& v) { return v.name == stored; });
        return json{{"deleted", stored}, {"message", fmt::format("Viewport configuration \"{}\" deleted.", stored)}};
    }
    if (entry->current_space.is_model() && param_value(params, "layout") == nullptr)
        return vports_run(session, json{{"option", "restore"}, {"name", stored}});
    json p = params.is_object() ? params : json::object();
    p.erase("delete");
    p["option"] = "restore";
    p["name"] = stored;
    return run_mview(session, std::move(p));
}

CommandList commands() {
    CommandList rows;
    const auto row = [&](std::string name, std::string label, std::vector<std::string> menu, std::string doc,
                         CommandRun run, bool undo) {
        rows.push_back(document_row(std::move(name), std::move(label), std::move(menu), {}, std::move(doc),
                                    std::move(run), {.records_undo = undo}));
    };
    row("-vports", "Viewports", {},
        "{option: single|2|3|4|join|save|restore|delete|list, arrangement?: horizontal|vertical (2) | "
        "horizontal|vertical|above|below|left|right (3; default right), applyTo?: current|display (default current: "
        "split the current tile), name? (save/restore), names? (delete/list; wildcards), dominant?, join? (tile "
        "numbers from 1; dominant defaults to the current tile)} (model space; in a layout: MVIEW)",
        &vports_run, true);
    rows.back().factory = &vports_factory;
    row("vports.activate", "Set Current Viewport", {}, "{index: tile number from 1}", &vports_activate_run, false);
    row("vports.named", "Named Viewports...", {"View", "Viewports", "Named Viewports..."},
        "{name?: a saved viewport configuration, delete?: bool, p1?, p2?, layout?} (no name: → {current, "
        "configurations: [{name, viewports}]}; the Model tab shows the configuration's tiles, a layout gets one "
        "viewport per tile over p1-p2 or the printable area; typed or from the menu: the Named Viewports dialog)",
        &vports_named_run, true);
    rows.back().factory = &vports_named_factory;
    return rows;
}

}  // namespace plandrix::engine::cmd::view::vports
