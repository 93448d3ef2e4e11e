#include "engine/cmd/draw/pline.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "doc/entity_kinds.hpp"
#include "engine/cmd/draw/catalog.hpp"
#include "engine/cmd/draw/prompt_accept.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "geom/segment.hpp"

namespace plandrix::engine::draw {

namespace {

using doc::Vec2;

constexpr std::string_view kPointOrKeyword = "Point or option keyword required.";

std::unexpected<CommandError> fail(std::string_view message) {
    return std::unexpected(CommandError::plain(std::string(message)));
}

std::string four_decimals(double value) { return units::format_number(value, 4); }

Prompt point_prompt(std::string message, Vec2 base, std::vector<std::string> keywords) {
    Prompt p(std::move(message), accept_point());
    p.base = base;
    return std::move(p).with_keywords(std::move(keywords));
}

// The two-vertex polyline the cursor would add, widths left out.
doc::LwPolyline preview_segment(Vec2 from, double bulge, Vec2 to) {
    doc::LwPolyline pl;
    pl.vertices = {PlineVertex{from, bulge, 0.0, 0.0}, PlineVertex{to, 0.0, 0.0, 0.0}};
    return pl;
}

CommandError pline_params_error(std::string message) {
    return CommandError::invalid_params("pline", std::move(message));
}

}  // namespace

// --- Shared pieces ------------------------------------------------------------

Vec2 pline_tangent_direction(std::span<const PlineVertex> vertices) {
    if (vertices.size() < 2) return {1.0, 0.0};
    const PlineVertex& prev = vertices[vertices.size() - 2];
    const Vec2 q = vertices.back().p;
    if (const std::optional<geom::BulgeArc> arc = geom::arc_from_bulge(prev.p, q, prev.bulge)) {
        const Vec2 c = arc->arc.centre;
        const Vec2 perp{-(q.y - c.y), q.x - c.x};
        const double len = perp.length();
        if (!(len > 1e-9)) return {0.0, 0.0};
        const Vec2 d = perp * (1.0 / len);
        return arc->ccw ? d : -d;
    }
    const Vec2 chord = q - prev.p;
    const double len = chord.length();
    if (!(len > 1e-9)) return {0.0, 0.0};
    return chord * (1.0 / len);
}

double pline_tangent_bulge(std::span<const PlineVertex> vertices, Vec2 target) {
    if (vertices.empty()) return 0.0;
    const Vec2 d = pline_tangent_direction(vertices);
    const Vec2 v = target - vertices.back().p;
    return std::tan(std::atan2(d.cross(v), d.dot(v)) / 2.0);
}

std::expected<void, CommandError> pline_sync_entity(Session& session, std::span<const PlineVertex> vertices,
                                                    std::optional<doc::Handle>& drawn, bool closed) {
    if (vertices.size() < 2) {
        if (!drawn) return {};
        DocumentEntry* entry = session.current_document();
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        doc::make_mut(entry->model).remove_entity(*drawn);
        drawn.reset();
        return {};
    }

    doc::LwPolyline pl;
    pl.vertices.assign(vertices.begin(), vertices.end());
    pl.closed = closed;
    // Equal widths over every segment are written once, as the constant
    // width; a closed polyline's last vertex starts a segment too.
    const std::size_t segment_starts = closed ? vertices.size() : vertices.size() - 1;
    const double w = vertices.front().start_width;
    const bool constant = std::all_of(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(segment_starts),
                                      [w](const PlineVertex& v) { return v.start_width == w && v.end_width == w; });
    if (constant) {
        pl.const_width = w;
        for (PlineVertex& v : pl.vertices) v.start_width = v.end_width = 0.0;
    }

    if (drawn) {
        DocumentEntry* entry = session.current_document();
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        auto replaced = doc::make_mut(entry->model).replace_geometry(*drawn, std::move(pl));
        if (!replaced) return std::unexpected(CommandError::from_error(replaced.error()));
        return {};
    }
    auto added = session.add_entity(std::move(pl));
    if (!added) return std::unexpected(added.error());
    drawn = *added;
    return {};
}

// --- The interactive command ----------------------------------------------------

Prompt PlineCommand::prompt(const Session& session) const {
    if (width_stage_ != WidthStage::None) {
        const bool starting = width_stage_ == WidthStage::Starting;
        double shown = starting ? start_width_ : end_width_;
        if (half_width_) shown /= 2.0;
        PromptAccept accept;
        accept.number = true;
        accept.enter = true;
        std::string message = std::string("Specify ") + (starting ? "starting" : "ending") + " " +
                              (half_width_ ? "half-width" : "width");
        return Prompt(std::move(message), accept).with_default_owned(four_decimals(shown));
    }
    if (vertices_.empty()) {
        return Prompt("Specify start point", accept_point());
    }
    const Vec2 last = vertices_.back().p;
    if (arc_step_) return pline_arc_prompt(*arc_step_, last, pline_tangent_direction(vertices_), session);
    if (arc_mode_) {
        return point_prompt("Specify endpoint of arc", last,
                            {"Angle", "CEnter", "CLose", "Direction", "Halfwidth", "Line", "Radius", "Second pt", "Undo",
                             "Width"});
    }
    if (vertices_.size() == 1) {
        return point_prompt("Specify next point", last, {"Arc", "Halfwidth", "Length", "Undo", "Width"});
    }
    return point_prompt("Specify next point", last, {"Arc", "Close", "Halfwidth", "Length", "Undo", "Width"});
}

StepResult PlineCommand::step(Session& session, const Input& input) {
    if (width_stage_ != WidthStage::None) return width_answer(input);
    if (arc_step_ && !vertices_.empty()) return arc_answer(session, input);

    std::optional<Vec2> point;
    if (const auto* p = std::get_if<Input::Point>(&input.value)) point = p->point;
    if (const auto* s = std::get_if<Input::SnappedPoint>(&input.value)) point = s->snap.point;
    if (point) {
        Saved saved = save();
        if (vertices_.empty()) {
            session.history("Current line-width is " + four_decimals(start_width_));
            vertices_.push_back({*point, 0.0, 0.0, 0.0});
        } else {
            append_segment(*point, arc_mode_ ? pline_tangent_bulge(vertices_, *point) : vertices_.back().bulge);
        }
        return sync(session, std::move(saved), false, StepOutcome::Continue);
    }
    if (const auto* k = std::get_if<Input::Keyword>(&input.value)) return keyword(session, k->text);
    if (std::holds_alternative<Input::Enter>(input.value)) return StepOutcome::Done;
    return fail(kPointOrKeyword);
}

StepResult PlineCommand::width_answer(const Input& input) {
    if (const auto* t = std::get_if<Input::Text>(&input.value)) {
        const std::optional<double> value = units::parse_distance(t->text);
        if (!value || !std::isfinite(*value)) return fail("Requires a distance.");
        double width = std::max(*value, 0.0);
        if (half_width_) width *= 2.0;
        (width_stage_ == WidthStage::Starting ? start_width_ : end_width_) = width;
    } else if (!std::holds_alternative<Input::Enter>(input.value)) {
        return StepOutcome::Continue;  // only a value or Enter answers
    }
    if (width_stage_ == WidthStage::Starting) {
        end_width_ = start_width_;
        width_stage_ = WidthStage::Ending;
    } else {
        width_stage_ = WidthStage::None;
    }
    return StepOutcome::Continue;
}

StepResult PlineCommand::arc_answer(Session& session, const Input& input) {
    PlineArcStep answer =
        pline_arc_input(*arc_step_, session, input, vertices_.back().p, pline_tangent_direction(vertices_));
    if (!answer) return std::unexpected(std::move(answer.error()));
    if (const auto* next = std::get_if<PlineArcState>(&*answer)) {
        arc_step_ = *next;
        return StepOutcome::Continue;
    }
    if (const auto* segment = std::get_if<PlineArcSegment>(&*answer)) {
        Saved saved = save();
        arc_step_.reset();
        append_segment(segment->end, segment->bulge);
        return sync(session, std::move(saved), false, StepOutcome::Continue);
    }
    arc_step_.reset();  // left with Enter
    return StepOutcome::Continue;
}

StepResult PlineCommand::keyword(Session& session, std::string_view keyword) {
    if (keyword == "Arc" || keyword == "Line") {
        arc_mode_ = keyword == "Arc";
        return StepOutcome::Continue;
    }
    if (keyword == "Width" || keyword == "Halfwidth") {
        half_width_ = keyword == "Halfwidth";
        width_stage_ = WidthStage::Starting;
        return StepOutcome::Continue;
    }
    if (keyword == "Undo") {
        if (vertices_.empty()) return StepOutcome::Continue;
        Saved saved = save();
        vertices_.pop_back();
        if (!vertices_.empty()) {
            PlineVertex& last = vertices_.back();
            last.bulge = last.start_width = last.end_width = 0.0;
        }
        return sync(session, std::move(saved), false, StepOutcome::Continue);
    }
    if (keyword == "Close" || keyword == "CLose") {
        Saved saved = save();
        if (!vertices_.empty()) {
            const double bulge =
                arc_mode_ ? pline_tangent_bulge(vertices_, vertices_.front().p) : vertices_.back().bulge;
            PlineVertex& last = vertices_.back();
            last.bulge = bulge;
            last.start_width = start_width_;
            last.end_width = end_width_;
            start_width_ = end_width_;
        }
        return sync(session, std::move(saved), true, StepOutcome::Done);
    }
    if (std::optional<PlineArcState> started = pline_arc_start(keyword, arc_mode_); started && !vertices_.empty()) {
        arc_step_ = *started;
        return StepOutcome::Continue;
    }
    return fail(kPointOrKeyword);
}

void PlineCommand::append_segment(Vec2 end, double bulge) {
    PlineVertex& last = vertices_.back();
    last.bulge = bulge;
    last.start_width = start_width_;
    last.end_width = end_width_;
    start_width_ = end_width_;
    vertices_.push_back({end, 0.0, 0.0, 0.0});
}

StepResult PlineCommand::sync(Session& session, Saved saved, bool closed, StepOutcome outcome) {
    auto written = pline_sync_entity(session, vertices_, drawn_, closed);
    if (written) return outcome;
    // The drawing did not take the change: the input is dropped and the
    // same prompt asks again.
    vertices_ = std::move(saved.vertices);
    arc_step_ = saved.arc_step;
    start_width_ = saved.start_width;
    end_width_ = saved.end_width;
    return std::unexpected(std::move(written.error()));
}

std::vector<doc::EntityKind> PlineCommand::preview(const Session& /*session*/, Vec2 cursor) const {
    if (vertices_.empty()) return {};
    const Vec2 last = vertices_.back().p;
    if (arc_step_) {
        const std::optional<PlineArcSegment> segment =
            pline_arc_point_segment(*arc_step_, last, pline_tangent_direction(vertices_), cursor);
        if (!segment) return {};
        return {preview_segment(last, segment->bulge, segment->end)};
    }
    if (arc_mode_) return {preview_segment(last, pline_tangent_bulge(vertices_, cursor), cursor)};
    return {doc::Line{{last.x, last.y, 0.0}, {cursor.x, cursor.y, 0.0}}};
}

std::expected<std::unique_ptr<InteractiveCommand>, CommandError> make_pline_command(Session& /*session*/) {
    return std::make_unique<PlineCommand>();
}

// --- The JSON run -------------------------------------------------------------

std::expected<nlohmann::json, CommandError> pline_run(Session& session, const nlohmann::json& params) {
    // `points` stands in only for a missing `vertices`, not for a malformed one.
    const nlohmann::json* list = param_value(params, "vertices");
    if (list == nullptr) list = param_value(params, "points");
    const bool is_array = list != nullptr && list->is_array();

    // Widths are checked on every vertex object before any vertex is read.
    if (is_array) {
        for (const nlohmann::json& element : *list) {
            if (!element.is_object()) continue;
            for (std::string_view key : {"startWidth", "endWidth"}) {
                auto checked = positive_f64_param("pline", element, key, true);
                if (!checked) return std::unexpected(checked.error());
            }
        }
    }

    std::vector<PlineVertex> vertices;
    if (is_array) {
        for (const nlohmann::json& element : *list) {
            if (const std::optional<Vec2> p = parse_point_value(element)) {
                vertices.push_back({*p, 0.0, 0.0, 0.0});
            } else if (const std::optional<Vec2> p = point_param(element, "p")) {
                vertices.push_back({*p, f64_param(element, "bulge", 0.0), f64_param(element, "startWidth", 0.0),
                                    f64_param(element, "endWidth", 0.0)});
            }
            // Anything else is no vertex and is passed over.
        }
    }
    if (vertices.size() < 2) return std::unexpected(pline_params_error("`vertices` needs at least 2 points"));

    auto width = positive_f64_param("pline", params, "width", true);
    if (!width) return std::unexpected(width.error());

    doc::LwPolyline pl;
    pl.vertices = std::move(vertices);
    pl.closed = bool_param(params, "closed", false);
    pl.const_width = width->value_or(0.0);
    auto added = session.add_entity(std::move(pl));
    if (!added) return std::unexpected(added.error());
    return handle_json(*added);
}

}  // namespace plandrix::engine::draw
