#include "engine/cmd/view/dview.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/json_params.hpp"
#include "engine/units.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine::cmd::view {

namespace {

using nlohmann::json;

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
// Picked objects beyond this many are not previewed.
constexpr std::size_t kPreviewLimit = 2000;

constexpr std::string_view kInvalidKeyword = "Invalid option keyword.";
constexpr std::string_view kInvalidAngle = "Requires a valid angle.";
constexpr std::string_view kInvalidPoint = "Invalid point.";
constexpr std::string_view kInvalidFactor = "Requires a positive number.";

const std::vector<std::string>& option_keywords() {
    static const std::vector<std::string> keywords{"CAmera", "TArget", "Distance", "POints", "PAn", "Zoom",
                                                   "TWist",  "CLip",   "Hide",     "Off",    "Undo"};
    return keywords;
}

bool is_enter(const Input& input) {
    if (std::holds_alternative<Input::Enter>(input.value)) return true;
    const std::string* typed = input.typed_text();
    return typed != nullptr && doc::text::trim(*typed).empty();
}

doc::EntityKind segment(doc::Vec2 a, doc::Vec2 b) { return doc::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}; }

}  // namespace

std::expected<DviewTarget, CommandError> decide_dview_target(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    if (active_viewport(*entry) != nullptr)
        return DviewTarget{DviewTarget::Kind::Viewport, *entry->views.active_viewport};
    if (!entry->current_space.is_model()) return std::unexpected(CommandError::plain(std::string(kNotInPaperSpace)));
    return DviewTarget{DviewTarget::Kind::Model, {}};
}

std::optional<DviewSnapshot> take_dview_snapshot(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::nullopt;
    return DviewSnapshot{entry->model, entry->selection};
}

std::expected<void, CommandError> dview_record_undo(Session& session, const DviewSnapshot& snapshot,
                                                    doc::Handle /*viewport*/) {
    if (session.lisp_running) return {};
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    if (entry->model == snapshot.model) return {};
    entry->undo.push(UndoStep{"DView", snapshot.selection, snapshot.model});
    ++entry->revision;
    return {};
}

std::expected<void, CommandError> dview_apply_view(Session& session, DviewTarget target, const View& view) {
    if (target.kind == DviewTarget::Kind::Decide) {
        auto decided = decide_dview_target(session);
        if (!decided) return std::unexpected(decided.error());
        target = *decided;
    }
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Shared<doc::Document> kept = entry->model;
    const double twist = reduce_view_twist(view.twist);
    if (target.kind == DviewTarget::Kind::Viewport) {
        if (auto r = session.set_view_twist(true, target.viewport, twist); !r) return std::unexpected(r.error());
    }
    entry = session.current_document();
    if (!set_current_view(*entry, View{view.centre, view.height, twist})) {
        entry->model = kept;
        return std::unexpected(CommandError::plain("The view is too large to show."));
    }
    return {};
}

std::expected<json, CommandError> dview(Session& session, const json& params) {
    auto target = decide_dview_target(session);
    if (!target) return std::unexpected(target.error());
    auto degrees = required_f64_param("dview", params, "twist");
    if (!degrees) return std::unexpected(degrees.error());
    const std::optional<DviewSnapshot> snapshot = take_dview_snapshot(session);
    const bool viewport = target->kind == DviewTarget::Kind::Viewport;
    if (auto r = session.set_view_twist(viewport, target->viewport, *degrees * kDegToRad); !r)
        return std::unexpected(r.error());
    if (viewport && snapshot) {
        if (auto r = dview_record_undo(session, *snapshot, target->viewport); !r) return std::unexpected(r.error());
    }
    const DocumentEntry* entry = session.current_document();
    const double twist = entry != nullptr ? effective_view(*entry).twist * kRadToDeg : 0.0;
    return json{{"twist", std::isfinite(twist) ? json(twist) : json(nullptr)}};
}

std::expected<void, CommandError> dview_take_selection(DviewState& state, Session& session,
                                                       std::vector<doc::Handle> handles) {
    session.set_selection({});
    state.picked = std::move(handles);
    state.figure = state.picked.empty();
    if (state.figure) {
        const DocumentEntry* entry = session.current_document();
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        const View v = effective_view(*entry);
        state.figure_size = v.height / 2.0;
        state.figure_corner = {v.centre.x - v.height / 4.0, v.centre.y - v.height / 4.0};
    }
    state.step = DviewState::Step::Options;
    return {};
}

std::expected<void, CommandError> dview_finish(DviewState& state, Session& session) {
    std::optional<DviewSnapshot> snapshot = std::exchange(state.snapshot, std::nullopt);
    if (state.target && state.target->kind == DviewTarget::Kind::Viewport && snapshot) {
        if (auto r = dview_record_undo(session, *snapshot, state.target->viewport); !r)
            return std::unexpected(r.error());
    }
    if (DocumentEntry* entry = session.current_document()) ++entry->revision;
    return {};
}

StepResult DviewCommand::start(Session& session) {
    auto target = decide_dview_target(session);
    if (!target) return std::unexpected(target.error());
    state_.target = *target;
    state_.snapshot = take_dview_snapshot(session);
    state_.selection = SelectObjects{};
    return StepOutcome::Continue;
}

Prompt DviewCommand::prompt(const Session& session) const {
    using Step = DviewState::Step;
    const DocumentEntry* entry = session.current_document();
    const View v = entry != nullptr ? effective_view(*entry) : View{};
    switch (state_.step) {
    case Step::SelectObjects:
        return state_.selection.prompt("Select objects or").with_default("use DVIEWBLOCK");
    case Step::Options:
        return Prompt("Enter option", PromptAccept{.text = true, .enter = true}).with_keywords(option_keywords());
    case Step::Twist: {
        Prompt p("Specify view twist angle", PromptAccept{.point = true, .number = true, .enter = true});
        p.base = v.centre;
        const units::AngleSettings angles = session.angle_settings();
        const double shown = angles.angdir ? -v.twist : v.twist;
        std::int64_t auprec = 0;
        if (entry != nullptr) {
            if (const doc::HeaderValue* h = entry->model->header.get("AUPREC"))
                auprec = h->as_i64().value_or(0);
        }
        return std::move(p).with_default_owned(units::format_angle(shown, angles.aunits, auprec));
    }
    case Step::PanBase:
        return Prompt("Specify displacement base point", PromptAccept{.point = true, .enter = true});
    case Step::PanSecond: {
        Prompt p("Specify second point", PromptAccept{.point = true, .enter = true});
        p.base = state_.pan_base;
        return p;
    }
    case Step::Zoom:
        return Prompt("Specify zoom scale factor", PromptAccept{.number = true, .enter = true})
            .with_default("1");
    }
    return Prompt();
}

StepResult DviewCommand::change_view(Session& session, const View& view) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const View before = effective_view(*entry);
    if (auto r = dview_apply_view(session, *state_.target, view); !r) return std::unexpected(r.error());
    state_.earlier.push_back(before);
    state_.step = DviewState::Step::Options;
    return StepOutcome::Continue;
}

StepResult DviewCommand::options(Session& session, const Input& input) {
    using Step = DviewState::Step;
    if (std::holds_alternative<Input::Enter>(input.value)) {
        if (auto r = dview_finish(state_, session); !r) return std::unexpected(r.error());
        return StepOutcome::Done;
    }
    const std::string* typed = input.typed_text();
    if (typed == nullptr) return std::unexpected(CommandError::plain(std::string(kInvalidKeyword)));
    if (doc::text::trim(*typed).empty()) {
        if (auto r = dview_finish(state_, session); !r) return std::unexpected(r.error());
        return StepOutcome::Done;
    }
    const std::optional<std::string> keyword = prompt(session).match_keyword(*typed);
    if (!keyword) return std::unexpected(CommandError::plain(std::string(kInvalidKeyword)));
    if (*keyword == "PAn") {
        state_.step = Step::PanBase;
    } else if (*keyword == "Zoom") {
        state_.step = Step::Zoom;
    } else if (*keyword == "TWist") {
        state_.step = Step::Twist;
    } else if (*keyword == "Undo") {
        if (!state_.earlier.empty()) {
            const View back = state_.earlier.back();
            if (auto r = dview_apply_view(session, *state_.target, back); !r) return std::unexpected(r.error());
            state_.earlier.pop_back();
        }
    } else if (*keyword != "Off") {
        session.history(fmt::format("DVIEW {} is not available yet.", *keyword));
    }
    return StepOutcome::Continue;
}

StepResult DviewCommand::step(Session& session, const Input& input) {
    using Step = DviewState::Step;
    const DocumentEntry* entry = session.current_document();
    const View v = entry != nullptr ? effective_view(*entry) : View{};
    const std::optional<doc::Vec2> point = input.given_point();
    switch (state_.step) {
    case Step::SelectObjects: {
        const SelectOutcome outcome = state_.selection.step(session, input);
        if (const auto* chosen = std::get_if<SelectOutcome::Selected>(&outcome.value)) {
            if (auto r = dview_take_selection(state_, session, chosen->handles); !r) return std::unexpected(r.error());
        } else if (std::holds_alternative<SelectOutcome::Nothing>(outcome.value)) {
            if (auto r = dview_take_selection(state_, session, {}); !r) return std::unexpected(r.error());
        }
        return StepOutcome::Continue;
    }
    case Step::Options:
        return options(session, input);
    case Step::Twist: {
        double angle = 0.0;
        if (point) {
            const doc::Vec2 d = *point - v.centre;
            if (!(std::hypot(d.x, d.y) >= 1e-12))
                return std::unexpected(CommandError::plain(std::string(kInvalidAngle)));
            angle = std::atan2(d.y, d.x);
        } else if (const std::string* typed = input.typed_text()) {
            const std::string text(doc::text::trim(*typed));
            if (text.empty()) {
                state_.step = Step::Options;
                return StepOutcome::Continue;
            }
            const units::AngleSettings angles = session.angle_settings();
            const std::optional<units::ParsedAngle> parsed = units::parse_angle(text, angles.aunits);
            if (!parsed || !std::isfinite(parsed->radians))
                return std::unexpected(CommandError::plain(std::string(kInvalidAngle)));
            angle = angles.angdir ? -parsed->radians : parsed->radians;
        } else {
            if (std::holds_alternative<Input::Enter>(input.value)) state_.step = Step::Options;
            return StepOutcome::Continue;
        }
        return change_view(session, View{v.centre, v.height, angle});
    }
    case Step::PanBase:
        if (point) {
            state_.pan_base = *point;
            state_.step = Step::PanSecond;
            return StepOutcome::Continue;
        }
        if (is_enter(input)) {
            state_.step = Step::Options;
            return StepOutcome::Continue;
        }
        return std::unexpected(CommandError::plain(std::string(kInvalidPoint)));
    case Step::PanSecond:
        if (point) return change_view(session, View{v.centre - (*point - state_.pan_base), v.height, v.twist});
        if (is_enter(input)) {
            state_.step = Step::Options;
            return StepOutcome::Continue;
        }
        return std::unexpected(CommandError::plain(std::string(kInvalidPoint)));
    case Step::Zoom: {
        const std::string* typed = input.typed_text();
        if (typed == nullptr) {
            if (std::holds_alternative<Input::Enter>(input.value)) state_.step = Step::Options;
            return StepOutcome::Continue;
        }
        const std::string text(doc::text::trim(*typed));
        if (text.empty()) {
            state_.step = Step::Options;
            return StepOutcome::Continue;
        }
        const std::optional<double> factor = units::parse_distance(text);
        if (!factor || !std::isfinite(*factor) || !(*factor > 0.0))
            return std::unexpected(CommandError::plain(std::string(kInvalidFactor)));
        if (*factor == 1.0) {
            state_.step = Step::Options;
            return StepOutcome::Continue;
        }
        return change_view(session, View{v.centre, v.height / *factor, v.twist});
    }
    }
    return StepOutcome::Continue;
}

void DviewCommand::cancel(Session& session) {
    if (auto r = dview_finish(state_, session); !r) session.history(r.error().message());
}

std::vector<doc::EntityKind> DviewCommand::preview(const Session& session, doc::Vec2 /*cursor*/) const {
    std::vector<doc::EntityKind> out;
    if (!state_.figure || state_.step == DviewState::Step::SelectObjects) return out;
    const DocumentEntry* entry = session.current_document();
    if (entry != nullptr && entry->model->find_block("DVIEWBLOCK")) return out;  // drawn as a block reference
    // A house: walls, a pitched roof and a door, filling the square.
    const double s = state_.figure_size;
    const doc::Vec2 o = state_.figure_corner;
    const auto at = [&](double x, double y) { return doc::Vec2{o.x + x * s, o.y + y * s}; };
    const std::array<std::array<double, 4>, 10> lines{{
        {0, 0, 1, 0},
        {1, 0, 1, 0.6},
        {1, 0.6, 0, 0.6},
        {0, 0.6, 0, 0},
        {0, 0.6, 0.5, 1},
        {0.5, 1, 1, 0.6},
        {0.4, 0, 0.4, 0.35},
        {0.4, 0.35, 0.6, 0.35},
        {0.6, 0.35, 0.6, 0},
        {0.15, 0.3, 0.3, 0.3},
    }};
    for (const auto& l : lines) out.push_back(segment(at(l[0], l[1]), at(l[2], l[3])));
    return out;
}

std::vector<doc::Entity> DviewCommand::preview_extra(const Session& session, doc::Vec2 /*cursor*/) const {
    std::vector<doc::Entity> out;
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || state_.step == DviewState::Step::SelectObjects) return out;
    const doc::Document& d = *entry->model;
    if (!state_.figure) {
        for (std::size_t i = 0; i < state_.picked.size() && i < kPreviewLimit; ++i)
            if (const doc::Entity* e = d.entity(state_.picked[i])) out.push_back(*e);
        return out;
    }
    if (!d.find_block("DVIEWBLOCK")) return out;
    // The block scaled to fit the square and centred in it.
    doc::Entity probe;
    doc::Insert reference;
    reference.block = "DVIEWBLOCK";
    probe.kind = reference;
    const geom::Extents box = d.entity_extents(probe);
    const double w = box.max.x - box.min.x;
    const double h = box.max.y - box.min.y;
    const double size = std::max(w, h);
    if (box.is_empty() || !std::isfinite(size) || !(size > 0.0)) return out;
    const double k = state_.figure_size / size;
    const doc::Vec2 centre{state_.figure_corner.x + state_.figure_size / 2.0,
                           state_.figure_corner.y + state_.figure_size / 2.0};
    const doc::Vec2 at{centre.x - k * (box.min.x + w / 2.0), centre.y - k * (box.min.y + h / 2.0)};
    doc::Entity shown;
    shown.common = session.current_properties();
    reference.insert = {at.x, at.y, 0.0};
    reference.scale = {k, k, k};
    shown.kind = std::move(reference);
    out.push_back(std::move(shown));
    return out;
}

std::expected<std::unique_ptr<InteractiveCommand>, CommandError> dview_factory(Session& session) {
    if (auto target = decide_dview_target(session); !target) return std::unexpected(target.error());
    return std::make_unique<DviewCommand>();
}

}  // namespace plandrix::engine::cmd::view
