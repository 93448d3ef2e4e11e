#include "engine/cmd/view/view_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/rows.hpp"
#include "engine/cmd/view/dview.hpp"
#include "engine/cmd/view/view_named.hpp"
#include "engine/cmd/view/zoom_command.hpp"
#include "engine/cmd/view/vports.hpp"
#include "engine/json_params.hpp"
#include "engine/table_hooks.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine::cmd::view {

namespace {

using nlohmann::json;

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

CommandError invalid(std::string_view command, std::string message) {
    return CommandError::invalid_params(std::string(command), std::move(message));
}

std::expected<DocumentEntry*, CommandError> current(Session& session) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    return entry;
}

double canvas_aspect(const Session& session, const DocumentEntry& entry) {
    return viewport_aspect(entry, session.viewport_width / std::max(session.viewport_height, 1.0));
}

// A side of a box; a difference of finite values that overflows counts as
// the largest finite double.
double side(double min, double max) {
    const double d = max - min;
    if (std::isinf(d) && std::isfinite(min) && std::isfinite(max)) return std::numeric_limits<double>::max();
    return d;
}


bool is_true(const json& params, std::string_view key) {
    const json* v = param_value(params, key);
    return v != nullptr && v->is_boolean() && v->get<bool>();
}

}  // namespace

geom::Extents grown_box(geom::Extents box, double share) {
    if (box.is_empty()) return box;
    const double margin = share * std::max(side(box.min.x, box.max.x), side(box.min.y, box.max.y));
    box.min = {box.min.x - margin, box.min.y - margin};
    box.max = {box.max.x + margin, box.max.y + margin};
    return box;
}

std::expected<double, CommandError> zoom_factor_height(Session& session, const json& params, double height) {
    auto factor = required_f64_param("zoom", params, "factor");
    if (!factor) return std::unexpected(factor.error());
    if (*factor <= 0.0) return std::unexpected(invalid("zoom", "factor must be positive"));
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    if (is_true(params, "xp"))
        if (const doc::Viewport* vp = active_viewport(**entry)) return vp->height / *factor;
    if (is_true(params, "limits")) {
        auto limits = session.extents_or_limits();
        if (!limits) return std::unexpected(limits.error());
        const bool valid = !limits->is_empty();
        const double w = valid ? side(limits->min.x, limits->max.x) : 0.0;
        const double h = valid ? side(limits->min.y, limits->max.y) : 0.0;
        const double fit = std::max(h, w / std::max(canvas_aspect(session, **entry), 1e-6));
        return std::max(fit, 1e-9) / *factor;
    }
    return height / *factor;
}

namespace {

enum class Mode { Extents, All, Window, Previous, In, Out, Center, Scale, Realtime, Object };

std::optional<Mode> parse_mode(const json& params) {
    const std::optional<std::string_view> given = str_param(params, "mode");
    if (!given) return Mode::Extents;
    const std::string m = doc::text::ascii_lower(*given);
    if (m == "e" || m == "extents") return Mode::Extents;
    if (m == "a" || m == "all") return Mode::All;
    if (m == "w" || m == "window") return Mode::Window;
    if (m == "p" || m == "previous") return Mode::Previous;
    if (m == "in") return Mode::In;
    if (m == "out") return Mode::Out;
    if (m == "c" || m == "center" || m == "d" || m == "dynamic") return Mode::Center;
    if (m == "s" || m == "scale") return Mode::Scale;
    if (m == "realtime") return Mode::Realtime;
    if (m == "o" || m == "object") return Mode::Object;
    return std::nullopt;
}

json with_mode(const json& params, std::string_view mode) {
    if (!params.is_object()) return params;
    json p = params;
    p["mode"] = mode;
    return p;
}

}  // namespace

std::expected<geom::Extents, CommandError> view_extents(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const bool model = active_viewport(*entry) != nullptr || entry->current_space.is_model();
    return entry->model->extents(model ? doc::Space::model() : entry->current_space);
}

std::expected<void, CommandError> zoom_window(Session& session, const geom::Extents& box) {
    if (box.is_empty()) return {};
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    const double aspect = canvas_aspect(session, **entry);
    const View v = effective_view(**entry);
    const TwistedBox r = twisted_box(box, v.twist);
    const double by_width = r.width / std::max(aspect, 1e-6);
    double height = std::isnan(by_width) ? r.height : std::max(r.height, by_width);
    if (!(height >= 1e-9)) height = 1e-9;
    set_current_view(**entry, View{r.centre, height, v.twist});
    return {};
}

std::expected<json, CommandError> zoom(Session& session, const json& params) {
    const std::optional<Mode> mode = parse_mode(params);
    if (!mode) return std::unexpected(invalid("zoom", "unknown mode"));
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    const View now = effective_view(**entry);
    switch (*mode) {
    case Mode::Extents: {
        if (auto r = session.zoom_extents(); !r) return std::unexpected(r.error());
        return json(nullptr);
    }
    case Mode::All: {
        auto e = view_extents(session);
        if (!e) return std::unexpected(e.error());
        auto l = session.extents_or_limits();
        if (!l) return std::unexpected(l.error());
        geom::Extents box = *e;
        if (!l->is_empty()) {
            box = *l;
            if (!e->is_empty()) box.add(*e);
        }
        if (auto r = zoom_window(session, grown_box(box, 0.02)); !r) return std::unexpected(r.error());
        return json(nullptr);
    }
    case Mode::Window: {
        auto p1 = required_point_param("zoom", params, "p1");
        if (!p1) return std::unexpected(p1.error());
        auto p2 = required_point_param("zoom", params, "p2");
        if (!p2) return std::unexpected(p2.error());
        geom::Extents box;
        box.add(*p1);
        box.add(*p2);
        if (auto r = zoom_window(session, box); !r) return std::unexpected(r.error());
        return json(nullptr);
    }
    case Mode::Previous: {
        auto& history = (*entry)->views.history;
        if (history.empty()) return json{{"message", "No previous view saved."}};
        const View back = history.back();
        history.pop_back();
        apply_view(**entry, back);
        return json(nullptr);
    }
    case Mode::In:
    case Mode::Out:
        set_current_view(**entry, View{now.centre, *mode == Mode::In ? now.height / 2.0 : now.height * 2.0, now.twist});
        return json(nullptr);
    case Mode::Center: {
        auto centre = required_point_param("zoom", params, "center");
        if (!centre) return std::unexpected(centre.error());
        double height = now.height;
        if (param_value(params, "factor") != nullptr) {
            auto h = zoom_factor_height(session, params, now.height);
            if (!h) return std::unexpected(h.error());
            height = *h;
        } else {
            height = f64_param(params, "height", now.height);
        }
        if (!(height > 1e-9)) height = 1e-9;
        set_current_view(**entry, View{*centre, height, now.twist});
        return json(nullptr);
    }
    case Mode::Scale: {
        auto h = zoom_factor_height(session, params, now.height);
        if (!h) return std::unexpected(h.error());
        set_current_view(**entry, View{now.centre, *h, now.twist});
        return json(nullptr);
    }
    case Mode::Realtime: {
        auto factor = required_f64_param("zoom", params, "factor");
        if (!factor) return std::unexpected(factor.error());
        if (*factor <= 0.0) return std::unexpected(invalid("zoom", "factor must be positive"));
        set_current_view(**entry, View{now.centre, std::clamp(now.height / *factor, 1e-9, 1e12), now.twist});
        return json(nullptr);
    }
    case Mode::Object: {
        json p = params.is_object() ? params : json::object();
        if (const json* h = param_value(p, "handles"); h != nullptr && h->is_null()) p.erase("handles");
        auto handles = handles_param(session, p);
        if (!handles) return std::unexpected(handles.error());
        const doc::Document& d = *(*entry)->model;
        geom::Extents box;
        for (doc::Handle h : *handles)
            if (const doc::Entity* e = d.entity(h)) box.add(d.entity_extents(*e));
        if (auto r = zoom_window(session, grown_box(box, 0.05)); !r) return std::unexpected(r.error());
        return json(nullptr);
    }
    }
    return json(nullptr);
}

std::expected<json, CommandError> pan(Session& session, const json& params) {
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    const View v = effective_view(**entry);
    View next = v;
    if (const json* c = param_value(params, "center"); c != nullptr && parse_point_value(*c)) {
        next.centre = *parse_point_value(*c);
    } else if (const json* d = param_value(params, "delta"); d != nullptr && parse_point_value(*d)) {
        next.centre = v.centre - *parse_point_value(*d);
    } else {
        auto from = required_point_param("pan", params, "from");
        if (!from) return std::unexpected(from.error());
        auto to = required_point_param("pan", params, "to");
        if (!to) return std::unexpected(to.error());
        next.centre = v.centre - (*to - *from);
    }
    set_current_view(**entry, next);
    return json(nullptr);
}

Prompt PanCommand::prompt(const Session&) const {
    if (!base)
        return Prompt("Specify base point or displacement (drag with the middle mouse button for realtime pan)",
                      PromptAccept{.point = true, .enter = true});
    Prompt p("Specify second point", PromptAccept{.point = true, .enter = true});
    p.base = base;
    return p;
}

StepResult PanCommand::step(Session& session, const Input& input) {
    std::optional<doc::Vec2> point;
    if (const auto* p = std::get_if<Input::Point>(&input.value)) point = p->point;
    if (const auto* p = std::get_if<Input::SnappedPoint>(&input.value)) point = p->snap.point;
    const std::string* typed = input.typed_text();
    if (std::holds_alternative<Input::Enter>(input.value) || (typed != nullptr && typed->empty()))
        return StepOutcome::Done;
    if (!point) return StepOutcome::Continue;
    if (!base) {
        base = point;
        return StepOutcome::Continue;
    }
    auto r = pan(session, json{{"from", {base->x, base->y}}, {"to", {point->x, point->y}}});
    if (!r) return std::unexpected(r.error());
    return StepOutcome::Done;
}

std::expected<json, CommandError> pan_quarter(Session& session, PanDirection direction) {
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    const View v = effective_view(**entry);
    const double w = session.viewport_width * v.height / std::max(session.viewport_height, 1.0);
    double dx = 0.0;
    double dy = 0.0;
    switch (direction) {
    case PanDirection::Left: dx = -w / 4.0; break;
    case PanDirection::Right: dx = w / 4.0; break;
    case PanDirection::Up: dy = v.height / 4.0; break;
    case PanDirection::Down: dy = -v.height / 4.0; break;
    }
    const double c = std::cos(v.twist);
    const double s = std::sin(v.twist);
    const doc::Vec2 step{dx * c + dy * s, -dx * s + dy * c};
    set_current_view(**entry, View{v.centre + step, v.height, v.twist});
    return json(nullptr);
}

std::expected<json, CommandError> view_set(Session& session, const json& params) {
    auto centre = required_point_param("view.set", params, "center");
    if (!centre) return std::unexpected(centre.error());
    auto height = required_f64_param("view.set", params, "height");
    if (!height) return std::unexpected(height.error());
    if (*height <= 0.0) return std::unexpected(invalid("view.set", "height must be positive"));
    std::optional<double> twist;
    if (const json* t = param_value(params, "twist")) {
        const std::optional<double> degrees = t->is_number() ? finite_number(*t) : std::nullopt;
        if (!degrees) return std::unexpected(invalid("view.set", "twist must be a number of degrees"));
        twist = *degrees * kDegToRad;
    }
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    const bool in_viewport = active_viewport(**entry) != nullptr;
    const bool paper = !in_viewport && !(*entry)->current_space.is_model();
    if (paper && twist && !(*twist == 0.0)) return std::unexpected(CommandError::plain(std::string(kNotInPaperSpace)));

    const DviewSnapshot snapshot{(*entry)->model, (*entry)->selection};
    const doc::Handle viewport = in_viewport ? *(*entry)->views.active_viewport : doc::Handle{};
    double used = effective_view(**entry).twist;
    if (in_viewport) {
        if (twist) {
            if (auto r = session.set_view_twist(true, viewport, *twist); !r) return std::unexpected(r.error());
            entry = current(session);
            if (!entry) return std::unexpected(entry.error());
            used = effective_view(**entry).twist;
        }
    } else if (paper) {
        used = 0.0;
    } else if (twist) {
        used = reduce_view_twist(*twist);
    }
    if (!set_current_view(**entry, View{*centre, *height, used})) {
        (*entry)->model = snapshot.model;
        return std::unexpected(invalid("view.set", "the view is too large to show. Nothing was changed"));
    }
    if (in_viewport) {
        if (auto r = dview_record_undo(session, snapshot, viewport); !r) return std::unexpected(r.error());
    }
    return json(nullptr);
}

std::expected<json, CommandError> view_get(Session& session, const json&) {
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    const View v = effective_view(**entry);
    const auto real = [](double x) { return std::isfinite(x) ? json(x) : json(nullptr); };
    return json{{"center", {real(v.centre.x), real(v.centre.y)}},
                {"height", real(v.height)},
                {"twist", real(v.twist * kRadToDeg)},
                {"viewport", {real(session.viewport_width), real(session.viewport_height)}}};
}

std::expected<json, CommandError> layout_set(Session& session, const json& params) {
    const std::string name(str_param(params, "name").value_or("Model"));
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    DocumentEntry& e = **entry;
    const doc::Document& d = *e.model;
    std::optional<std::string> layout;
    if (!doc::text::iequals(name, "Model")) {
        const auto it = std::find_if(d.layouts.begin(), d.layouts.end(),
                                     [&](const doc::DrawingLayout& l) { return doc::text::iequals(l.name, name); });
        if (it == d.layouts.end()) return std::unexpected(invalid("layout.set", fmt::format("no layout `{}`", name)));
        layout = it->name;
    }
    e.current_space = layout ? doc::Space::paper(*layout) : doc::Space::model();
    e.views.active_viewport.reset();
    e.selection.clear();
    session.window_corner_state = WindowCornerState::None;
    if (layout && !e.views.layouts.contains(*layout)) {
        const auto it = std::find_if(d.layouts.begin(), d.layouts.end(),
                                     [&](const doc::DrawingLayout& l) { return l.name == *layout; });
        double w = it->page.width_mm;
        double h = it->page.height_mm;
        if (it->page.landscape) std::swap(w, h);
        const doc::HeaderValue* measurement = d.header.get("MEASUREMENT");
        const bool metric = measurement != nullptr && measurement->as_i64() == std::optional<std::int64_t>{1};
        const double factor = metric ? 1.0 : 0.03937007874015748;
        w *= factor;
        h *= factor;
        const View first{{w / 2.0, h / 2.0}, 1.15 * h, 0.0};
        if (first.is_valid()) apply_view(e, first);
    }
    ++e.revision;
    return json(nullptr);
}

std::expected<json, CommandError> zoom_run(Session& session, const json& params) { return zoom(session, params); }

std::expected<json, CommandError> zoom_mode_run(Session& session, std::string_view mode) {
    return zoom(session, json{{"mode", mode}});
}

std::expected<json, CommandError> zoom_with_mode(Session& session, const json& params, std::string_view mode) {
    return zoom(session, with_mode(params, mode));
}

std::expected<json, CommandError> zoom_object(Session& session, const json& params) {
    const json* h = param_value(params, "handles");
    return zoom(session, json{{"mode", "object"}, {"handles", h != nullptr ? *h : json(nullptr)}});
}

namespace {

// The canvas watches the revision and draws again when it moves.
json bump_revision(Session& session, json answer) {
    if (DocumentEntry* entry = session.current_document()) ++entry->revision;
    return answer;
}

}  // namespace

std::expected<json, CommandError> regen(Session& session, const json&) {
    if (auto r = recalculate_tables(session); !r) return std::unexpected(r.error());
    return bump_revision(session, json{{"message", "Regenerating model."}});
}

std::expected<json, CommandError> regenall(Session& session, const json&) {
    return bump_revision(session, json{{"message", "Regenerating all viewports."}});
}

std::expected<json, CommandError> redraw(Session& session, const json&) {
    return bump_revision(session, json(nullptr));
}

CommandList commands() {
    CommandList rows;
    const auto row = [&](std::string name, std::string label, std::vector<std::string> menu,
                         std::vector<std::string> aliases, std::string params_doc, CommandRun run, bool transparent) {
        rows.push_back(document_row(std::move(name), std::move(label), std::move(menu), std::move(aliases),
                                    std::move(params_doc), std::move(run), {.transparent = transparent}));
    };
    const auto mode_run = [](std::string mode) -> CommandRun {
        return [mode](Session& s, const json&) { return zoom_mode_run(s, mode); };
    };
    const auto with_mode_run = [](std::string mode) -> CommandRun {
        return [mode](Session& s, const json& p) { return zoom_with_mode(s, p, mode); };
    };
    const auto quarter = [](PanDirection d) -> CommandRun {
        return [d](Session& s, const json&) { return pan_quarter(s, d); };
    };
    const std::vector<std::string> zoom_menu{"View", "Zoom"};
    const auto in_zoom = [&](std::string item) {
        auto m = zoom_menu;
        m.push_back(std::move(item));
        return m;
    };

    const auto typed_zoom = [](ZoomCommand::Kind kind, bool window) -> CommandFactory {
        return [kind, window](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
            return std::make_unique<ZoomCommand>(kind, window);
        };
    };

    row("zoom", "Zoom", {}, {"z"},
        "{mode: extents|all|window|previous|in|out|center|dynamic|scale|realtime|object, p1?, p2?, center?, height?, "
        "factor?, xp?: bool (scale relative to paper space: in a viewport, `factor` paper units per model unit), "
        "limits?: bool (scale relative to the limits)} (center/dynamic: `center` + `height`, or `factor` with "
        "`xp`/`limits`; realtime: `factor` about the view centre; typed: Enter at the first prompt starts Realtime)",
        &zoom_run, true);
    rows.back().factory = typed_zoom(ZoomCommand::Kind::Plain, false);
    row("zoom.realtime", "Zoom Realtime", in_zoom("Realtime"), {},
        "{factor} (> 1 zooms in, about the view centre); interactive: drag up to zoom in, down to zoom out, Esc or "
        "Enter ends",
        with_mode_run("realtime"), true);
    rows.back().factory = typed_zoom(ZoomCommand::Kind::Realtime, false);
    row("zoom.dynamic", "Zoom Dynamic", in_zoom("Dynamic"), {},
        "{center, height}; interactive: a view box over the drawing extents, a point places it, the next sizes it, "
        "Enter accepts",
        with_mode_run("dynamic"), true);
    rows.back().factory = typed_zoom(ZoomCommand::Kind::Dynamic, false);
    row("zoom.previous", "Zoom Previous", in_zoom("Previous"), {}, "", mode_run("previous"), true);
    row("zoom.window", "Zoom Window", in_zoom("Window"), {}, "{p1, p2}", &zoom_run, true);
    rows.back().factory = typed_zoom(ZoomCommand::Kind::Plain, true);
    row("zoom.in", "Zoom In", in_zoom("In"), {}, "", mode_run("in"), true);
    row("zoom.out", "Zoom Out", in_zoom("Out"), {}, "", mode_run("out"), true);
    row("zoom.all", "Zoom All", in_zoom("All"), {}, "", mode_run("all"), true);
    row("zoom.extents", "Zoom Extents", in_zoom("Extents"), {}, "", mode_run("extents"), true);
    row("zoom.object", "Zoom Object", in_zoom("Object"), {}, "{handles?}", &zoom_object, true);
    rows.back().factory = [](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
        return std::make_unique<edit::SelectThenRun>("zoom.object", "ZOOM");
    };
    row("pan", "Pan", {"View", "Pan", "Realtime"}, {"p"}, "{delta: [dx,dy]} | {from, to} | {center}", &pan, true);
    rows.back().factory = [](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
        return std::make_unique<PanCommand>();
    };
    row("pan.left", "Pan Left", {"View", "Pan", "Left"}, {}, "", quarter(PanDirection::Left), true);
    row("pan.right", "Pan Right", {"View", "Pan", "Right"}, {}, "", quarter(PanDirection::Right), true);
    row("pan.up", "Pan Up", {"View", "Pan", "Up"}, {}, "", quarter(PanDirection::Up), true);
    row("pan.down", "Pan Down", {"View", "Pan", "Down"}, {}, "", quarter(PanDirection::Down), true);
    row("regen", "Regen", {"View", "Regen"}, {"re"}, "", &regen, false);
    row("regenall", "Regen All", {"View", "Regen All"}, {"rea"}, "", &regenall, false);
    row("redraw", "Redraw", {"View", "Redraw"}, {"r"}, "", &redraw, true);
    row("dview", "DView", {}, {"dv"},
        "{twist: degrees counterclockwise} (DVIEW TWist: the Model tab's view twist, or the active layout viewport's, "
        "an undoable edit; not in Paper space)",
        &dview, false);
    rows.back().factory = &dview_factory;
    row("view.set", "Set View", {}, {},
        "{center: [x,y], height, twist?: degrees (default: keep the current twist; in a layout viewport it is the "
        "viewport's twist, an undoable edit; not in Paper space)}",
        &view_set, false);
    row("view.get", "Get View", {}, {}, "", &view_get, false);
    row("layout.set", "Switch Layout", {}, {}, "{name: \"Model\" | layout name}", &layout_set, false);
    rows.push_back(named_views::view_row());
    for (CommandSpec& spec : vports::commands()) rows.push_back(std::move(spec));
    return rows;
}

}  // namespace plandrix::engine::cmd::view
