#include "engine/cmd/view/zoom_command.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "doc/text.hpp"
#include "engine/cmd/view/view_commands.hpp"
#include "engine/units.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine::cmd::view {

namespace {

using nlohmann::json;

constexpr std::string_view kNeedsAnything = "Requires a point, scale factor or option keyword.";
constexpr std::string_view kNeedsFactor = "Requires a scale factor (n, nX or nXP).";
constexpr std::string_view kNeedsPoint = "Requires a point.";
constexpr std::string_view kNeedsBoxPoint = "Requires a point, or Enter to accept the view.";

CommandError fails(std::string_view message) { return CommandError::plain(std::string(message)); }

bool is_enter(const Input& input) {
    if (std::holds_alternative<Input::Enter>(input.value)) return true;
    const auto* text = std::get_if<Input::Text>(&input.value);
    return text != nullptr && doc::text::trim(text->text).empty();
}

// Plain typed text (not a keyword), or null.
const std::string* plain_text(const Input& input) {
    const auto* text = std::get_if<Input::Text>(&input.value);
    return text != nullptr ? &text->text : nullptr;
}

json point_json(doc::Vec2 p) { return json::array({p.x, p.y}); }

// Runs the JSON zoom; its answer is not shown.
StepResult run_zoom(Session& session, json params) {
    if (auto r = zoom(session, params); !r) return std::unexpected(r.error());
    return StepOutcome::Done;
}

json with_factor(json params, const json& factor) {
    for (const char* key : {"factor", "xp", "limits"}) params[key] = factor[key];
    return params;
}

doc::EntityKind rectangle(doc::Vec2 a, doc::Vec2 b) {
    doc::LwPolyline outline;
    outline.closed = true;
    for (const doc::Vec2 p : {a, doc::Vec2{b.x, a.y}, b, doc::Vec2{a.x, b.y}}) outline.vertices.push_back({.p = p});
    return outline;
}

doc::EntityKind centred_rectangle(doc::Vec2 centre, double width, double height) {
    return rectangle({centre.x - width / 2.0, centre.y - height / 2.0},
                     {centre.x + width / 2.0, centre.y + height / 2.0});
}

}  // namespace

std::optional<json> scale_factor_text(std::string_view text) {
    std::string t = doc::text::ascii_lower(doc::text::trim(text));
    bool xp = false;
    bool limits = false;
    if (t.size() > 1 && t.ends_with("xp")) {
        xp = true;
        t.resize(t.size() - 2);
    } else if (t.ends_with("x")) {
        t.resize(t.size() - 1);
    } else {
        limits = true;
    }
    const std::optional<double> factor = units::parse_distance(doc::text::trim(t));
    if (!factor || !(*factor > 0.0)) return std::nullopt;
    return json{{"factor", std::isinf(*factor) ? json(nullptr) : json(*factor)}, {"xp", xp}, {"limits", limits}};
}

StepResult ZoomCommand::start(Session& session) {
    switch (kind_) {
    case Kind::Plain:
        return StepOutcome::Continue;
    case Kind::Realtime: {
        DocumentEntry* entry = session.current_document();
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        push_view_history(*entry, effective_view(*entry));
        state_ = State::Realtime;
        return StepOutcome::Continue;
    }
    case Kind::Dynamic:
        return start_dynamic(session);
    }
    return StepOutcome::Continue;
}

StepResult ZoomCommand::start_dynamic(Session& session) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const View current = effective_view(*entry);
    const View effective = current;
    const double aspect =
        viewport_aspect(*entry, session.viewport_width / std::max(session.viewport_height, 1.0));
    auto found = view_extents(session);
    if (!found) return std::unexpected(found.error());
    geom::Extents extents = *found;
    if (extents.is_empty()) {
        auto limits = session.extents_or_limits();
        if (!limits) return std::unexpected(limits.error());
        extents = *limits;
    }
    const double shown_width = std::max(aspect, 1e-6) * effective.height;
    geom::Extents view_box;
    view_box.min = {effective.centre.x - shown_width / 2.0, effective.centre.y - effective.height / 2.0};
    view_box.max = {effective.centre.x + shown_width / 2.0, effective.centre.y + effective.height / 2.0};
    const bool defined = std::isfinite(view_box.min.x) && std::isfinite(view_box.min.y) &&
                         std::isfinite(view_box.max.x) && std::isfinite(view_box.max.y);
    geom::Extents overview = extents;
    if (defined) {
        overview = view_box;
        if (!extents.is_empty()) overview.add(extents);
    }
    if (auto r = zoom_window(session, grown_box(overview, 0.05)); !r) return std::unexpected(r.error());
    saved_current_ = current;
    saved_effective_ = effective;
    extents_ = extents;
    centre_ = effective.centre;
    box_height_ = effective.height;
    aspect_ = std::max(aspect, 1e-6);
    state_ = State::DynamicPlace;
    return StepOutcome::Continue;
}

Prompt ZoomCommand::prompt(const Session& session) const {
    const PromptAccept point_or_enter{.point = true, .enter = true};
    const PromptAccept typed_or_enter{.number = true, .enter = true};
    switch (state_) {
    case State::Initial: {
        if (first_corner_) {
            Prompt p("Specify opposite corner", point_or_enter);
            p.base = first_corner_;
            p.rectangle = true;
            return p;
        }
        if (window_) return Prompt("Specify first corner", point_or_enter);
        return Prompt("Specify corner of window, enter a scale factor (nX or nXP)",
                      PromptAccept{.point = true, .number = true, .enter = true})
            .with_keywords({"All", "Center", "Dynamic", "Extents", "Previous", "Scale", "Window", "Object"})
            .with_default("real time");
    }
    case State::CentrePoint:
        return Prompt("Specify center point", point_or_enter);
    case State::Magnification: {
        const DocumentEntry* entry = session.current_document();
        const double height = entry != nullptr ? effective_view(*entry).height : 1.0;
        return Prompt("Enter magnification or height", typed_or_enter)
            .with_default_owned(units::format_number(height, 4));
    }
    case State::ScaleFactor:
        return Prompt("Enter a scale factor (nX or nXP)", typed_or_enter);
    case State::Realtime:
        return Prompt(std::string(kRealtimeZoomPrompt), PromptAccept{.enter = true});
    case State::DynamicPlace:
        return Prompt("Specify center of view box", point_or_enter).with_default("accept");
    case State::DynamicSize: {
        Prompt p("Specify size of view box", point_or_enter);
        p.base = doc::Vec2{centre_.x - box_height_ * aspect_ / 2.0, centre_.y};
        return std::move(p).with_default("accept");
    }
    }
    return Prompt();
}

StepResult ZoomCommand::initial(Session& session, const Input& input) {
    if (const std::optional<doc::Vec2> p = input.given_point()) {
        if (!first_corner_) {
            first_corner_ = p;
            return StepOutcome::Continue;
        }
        geom::Extents box;
        box.add(*first_corner_);
        box.add(*p);
        if (auto r = zoom_window(session, box); !r) return std::unexpected(r.error());
        return StepOutcome::Done;
    }
    if (const auto* keyword = std::get_if<Input::Keyword>(&input.value)) {
        const std::string& k = keyword->text;
        if (k == "All") return run_zoom(session, {{"mode", "all"}});
        if (k == "Extents") return run_zoom(session, {{"mode", "extents"}});
        if (k == "Previous") return run_zoom(session, {{"mode", "previous"}});
        if (k == "Object") return run_zoom(session, {{"mode", "object"}});
        if (k == "Window") {
            window_ = true;
            return StepOutcome::Continue;
        }
        if (k == "Center") {
            state_ = State::CentrePoint;
            return StepOutcome::Continue;
        }
        if (k == "Scale") {
            state_ = State::ScaleFactor;
            return StepOutcome::Continue;
        }
        if (k == "Dynamic") return start_dynamic(session);
        return std::unexpected(fails("Invalid option keyword."));
    }
    if (is_enter(input)) {
        if (window_ || first_corner_) return StepOutcome::Done;
        DocumentEntry* entry = session.current_document();
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        push_view_history(*entry, effective_view(*entry));
        state_ = State::Realtime;
        return StepOutcome::Continue;
    }
    if (const std::string* text = plain_text(input)) {
        const std::optional<json> factor = scale_factor_text(*text);
        if (!factor) return std::unexpected(fails(kNeedsAnything));
        return run_zoom(session, with_factor({{"mode", "scale"}}, *factor));
    }
    return StepOutcome::Continue;
}

double ZoomCommand::sized_width(doc::Vec2 point) const {
    const double left = centre_.x - box_height_ * aspect_ / 2.0;
    const double least = 0.001 * box_height_ * aspect_;
    const double wanted = point.x - left;
    const double width = (wanted > least || std::isnan(least)) ? wanted : least;
    return std::max(width, 1e-9);
}

StepResult ZoomCommand::dynamic(Session& session, const Input& input) {
    if (const std::optional<doc::Vec2> p = input.given_point()) {
        if (state_ == State::DynamicPlace) {
            centre_ = *p;
            state_ = State::DynamicSize;
            return StepOutcome::Continue;
        }
        const double left = centre_.x - box_height_ * aspect_ / 2.0;
        const double width = sized_width(*p);
        centre_ = {left + width / 2.0, centre_.y};
        box_height_ = width / aspect_;
        state_ = State::DynamicPlace;
        return StepOutcome::Continue;
    }
    if (is_enter(input)) {
        DocumentEntry* entry = session.current_document();
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        apply_view(*entry, saved_current_);
        auto& history = entry->views.history;
        if (!history.empty() && history.back() == saved_current_) history.pop_back();
        set_current_view(*entry, View{centre_, box_height_, saved_effective_.twist});
        return StepOutcome::Done;
    }
    return std::unexpected(fails(kNeedsBoxPoint));
}

StepResult ZoomCommand::step(Session& session, const Input& input) {
    switch (state_) {
    case State::Initial:
        return initial(session, input);
    case State::CentrePoint:
        if (const std::optional<doc::Vec2> p = input.given_point()) {
            centre_ = *p;
            state_ = State::Magnification;
            return StepOutcome::Continue;
        }
        if (is_enter(input)) return StepOutcome::Done;
        return std::unexpected(fails(kNeedsPoint));
    case State::Magnification: {
        const json centre = point_json(centre_);
        if (is_enter(input)) return run_zoom(session, {{"mode", "center"}, {"center", centre}});
        const std::string* typed = input.typed_text();
        if (typed == nullptr) return std::unexpected(fails(kNeedsFactor));
        const std::string text = doc::text::ascii_lower(doc::text::trim(*typed));
        if (text.ends_with("x") || text.ends_with("xp")) {
            const std::optional<json> factor = scale_factor_text(text);
            if (!factor) return std::unexpected(fails(kNeedsFactor));
            return run_zoom(session, with_factor({{"mode", "center"}, {"center", centre}}, *factor));
        }
        const std::optional<double> height = units::parse_distance(text);
        if (!height || !(*height > 0.0)) return std::unexpected(fails(kNeedsFactor));
        return run_zoom(session, {{"mode", "center"}, {"center", centre}, {"height", *height}});
    }
    case State::ScaleFactor: {
        if (is_enter(input)) return StepOutcome::Done;
        const std::string* typed = input.typed_text();
        const std::optional<json> factor = typed != nullptr ? scale_factor_text(*typed) : std::nullopt;
        if (!factor) return std::unexpected(fails(kNeedsFactor));
        return run_zoom(session, with_factor({{"mode", "scale"}}, *factor));
    }
    case State::Realtime:
        return is_enter(input) ? StepResult(StepOutcome::Done) : StepResult(StepOutcome::Continue);
    case State::DynamicPlace:
    case State::DynamicSize:
        return dynamic(session, input);
    }
    return StepOutcome::Continue;
}

std::vector<doc::EntityKind> ZoomCommand::preview(const Session& /*session*/, doc::Vec2 cursor) const {
    std::vector<doc::EntityKind> out;
    if (state_ != State::DynamicPlace && state_ != State::DynamicSize) {
        if (first_corner_) out.push_back(rectangle(*first_corner_, cursor));
        return out;
    }
    if (!extents_.is_empty()) out.push_back(rectangle(extents_.min, extents_.max));
    const View& before = saved_effective_;
    out.push_back(centred_rectangle(before.centre, aspect_ * before.height, before.height));
    const double width = box_height_ * aspect_;
    out.push_back(centred_rectangle(centre_, width, box_height_));
    if (state_ == State::DynamicPlace) {
        out.push_back(centred_rectangle(cursor, width, box_height_));
    } else {
        const double left = centre_.x - width / 2.0;
        const double sized = sized_width(cursor);
        out.push_back(centred_rectangle({left + sized / 2.0, centre_.y}, sized, sized / aspect_));
    }
    return out;
}

}  // namespace plandrix::engine::cmd::view
