#include "engine/cmd/modify/select_then.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "doc/document.hpp"
#include "doc/transform.hpp"
#include "engine/cmd/modify/break_join.hpp"
#include "engine/cmd/modify/explode.hpp"
#include "engine/cmd/modify/transform.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace plandrix::engine::cmd::modify {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr std::size_t kMaxPreview = 500;

double norm_angle(double a) {
    if (!std::isfinite(a)) return 0.0;
    double r = std::fmod(a, kTwoPi);
    if (r < 0.0) r += kTwoPi;
    return r >= kTwoPi ? 0.0 : r;
}

double angle_of(doc::Vec2 from, doc::Vec2 to) { return norm_angle(std::atan2(to.y - from.y, to.x - from.x)); }

geom::Affine2 translation(doc::Vec2 d) { return {1.0, 0.0, 0.0, 1.0, d.x, d.y}; }

geom::Affine2 scaling(doc::Vec2 base, double f) { return {f, 0.0, 0.0, f, base.x - f * base.x, base.y - f * base.y}; }

bool is_enter(const Input& input) {
    const std::string* typed = input.typed_text();
    return std::holds_alternative<Input::Enter>(input.value) ||
           (std::holds_alternative<Input::Text>(input.value) && typed != nullptr && typed->empty());
}

const std::string* keyword_of(const Input& input) {
    const auto* k = std::get_if<Input::Keyword>(&input.value);
    return k != nullptr ? &k->text : nullptr;
}

const std::string* text_of(const Input& input) {
    const auto* t = std::get_if<Input::Text>(&input.value);
    return t != nullptr && !t->text.empty() ? &t->text : nullptr;
}

PromptAccept point_accept(bool text) { return PromptAccept{.point = true, .number = text, .text = text, .enter = true}; }

Prompt point_prompt(std::string message, std::optional<doc::Vec2> base = std::nullopt, bool text = false) {
    Prompt p(std::move(message), point_accept(text));
    p.base = base;
    return p;
}

// An arc, or an ellipse that is not whole: what JOIN may close.
bool closable(const doc::EntityKind& kind, bool& ellipse) {
    if (doc::holds_alternative<doc::Arc>(kind)) {
        ellipse = false;
        return true;
    }
    const auto* e = doc::get_if<doc::Ellipse>(&kind);
    if (e == nullptr) return false;
    const double span = e->end - e->start;
    if (!std::isfinite(span)) return false;
    double r = std::fmod(span, kTwoPi);
    if (r < 0.0) r += kTwoPi;
    ellipse = true;
    return r > 1e-9 && std::abs(r - kTwoPi) >= 1e-9;
}

std::int64_t header_int(const Session& session, std::string_view name) {
    const DocumentEntry* entry = session.current_document();
    return entry != nullptr && entry->model != nullptr ? entry->model->header.get_i64(name, 0) : 0;
}

}  // namespace

std::string_view modify_op_name(ModifyOp op) {
    switch (op) {
    case ModifyOp::Erase: return "ERASE";
    case ModifyOp::Move: return "MOVE";
    case ModifyOp::Copy: return "COPY";
    case ModifyOp::Rotate: return "ROTATE";
    case ModifyOp::Scale: return "SCALE";
    case ModifyOp::Mirror: return "MIRROR";
    case ModifyOp::Explode: return "EXPLODE";
    case ModifyOp::Join: return "JOIN";
    }
    return "ERASE";
}

StepResult SelectThenCommand::start(Session& session) {
    selection_ = SelectObjects::make(session);
    if (selection_.complete && !selection_.selection_set.empty()) {
        handles_ = selection_.selection_set;
        selected_ = true;
        return after_selection(session);
    }
    selection_.complete = false;
    return StepOutcome::Continue;
}

Prompt SelectThenCommand::prompt(const Session& session) const {
    if (!selected_) return selection_.prompt();
    if (asking_erase_) {
        Prompt p("Erase source objects?", PromptAccept{.text = true, .enter = true});
        return std::move(p).with_keywords({"Yes", "No"}).with_default("No");
    }
    if (join_source_) {
        return point_prompt(join_source_is_ellipse_ ? "Select elliptical arcs to join to source"
                                                    : "Select arcs to join to source")
            .with_keywords({"cLose"});
    }
    const std::optional<doc::Vec2> base =
        points_.empty() ? std::nullopt : std::optional<doc::Vec2>(points_.front());
    if (reference_ && op_ == ModifyOp::Rotate) {
        if (!ref_angle_) {
            if (first_point_) return point_prompt("Specify second point", first_point_);
            return point_prompt("Specify the reference angle", std::nullopt, true).with_default("0");
        }
        if (points_mode_) {
            if (first_point_) return point_prompt("Specify second point", first_point_);
            return point_prompt("Specify first point");
        }
        return point_prompt("Specify the new angle", base, true).with_keywords({"Points"}).with_default("0");
    }
    if (reference_ && op_ == ModifyOp::Scale) {
        if (!ref_length_) {
            if (first_point_) return point_prompt("Specify second point", first_point_);
            return point_prompt("Specify reference length", std::nullopt, true).with_default("1");
        }
        return point_prompt("Specify new length", base, true);
    }
    if (points_.empty()) {
        switch (op_) {
        case ModifyOp::Move:
        case ModifyOp::Copy: return point_prompt("Specify base point").with_keywords({"Displacement"});
        case ModifyOp::Mirror: return point_prompt("Specify first point of mirror line");
        default: return point_prompt("Specify base point");
        }
    }
    switch (op_) {
    case ModifyOp::Move: return point_prompt("Specify second point or <use first point as displacement>", base);
    case ModifyOp::Copy: return point_prompt("Specify second point", base).with_keywords({"Array", "Exit", "Undo"});
    case ModifyOp::Rotate: {
        const units::AngleSettings angles = session.angle_settings();
        const double shown = angles.angdir ? -session.last_rotation : session.last_rotation;
        const std::string text = units::format_angle(shown, header_int(session, "AUNITS"), header_int(session, "AUPREC"));
        return point_prompt("Specify rotation angle", base, true)
            .with_keywords({"Copy", "Reference"})
            .with_default_owned(text);
    }
    case ModifyOp::Scale:
        return point_prompt("Specify scale factor", base, true)
            .with_keywords({"Copy", "Reference"})
            .with_default_owned(fmt::format("{:.4f}", session.last_scale));
    default: return point_prompt("Specify second point of mirror line", base);
    }
}

StepResult SelectThenCommand::after_selection(Session& session) {
    switch (op_) {
    case ModifyOp::Erase: {
        auto erased = transform::erase_unlocked(session, handles_);
        if (!erased) return std::unexpected(erased.error());
        return StepOutcome::Done;
    }
    case ModifyOp::Explode: {
        auto made = explode::explode_insert(session, handles_);
        if (!made) return std::unexpected(made.error());
        return StepOutcome::Done;
    }
    case ModifyOp::Join: {
        const DocumentEntry* entry = session.current_document();
        const doc::Entity* only =
            handles_.size() == 1 && entry != nullptr ? find_anywhere(*entry->model, handles_.front()) : nullptr;
        bool ellipse = false;
        if (only != nullptr && closable(only->kind, ellipse)) {
            join_source_ = handles_.front();
            join_source_is_ellipse_ = ellipse;
            return StepOutcome::Continue;
        }
        return join_and_report(session);
    }
    default: return StepOutcome::Continue;
    }
}

StepResult SelectThenCommand::join_and_report(Session& session) {
    auto joined = break_join::join_objects(session, handles_);
    if (!joined) {
        session.history(joined.error().message());
        return StepOutcome::Done;
    }
    const doc::Document& document = *session.current_document()->model;
    std::size_t n = 0;
    for (const doc::Handle h : handles_) {
        if (find_anywhere(document, h) == nullptr) ++n;
    }
    if (std::ranges::find(handles_, *joined) != handles_.end()) ++n;
    const doc::Entity* result = find_anywhere(document, *joined);
    std::string_view kind = "polyline";
    if (result != nullptr && doc::holds_alternative<doc::Spline>(result->kind)) kind = "spline";
    if (result != nullptr && doc::holds_alternative<doc::Ellipse>(result->kind)) kind = "ellipse";
    session.history(fmt::format("{} objects joined into 1 {}", n, kind));
    return StepOutcome::Done;
}

StepResult SelectThenCommand::step_join(Session& session, const Input& input) {
    if (const auto p = input.given_point()) {
        if (const auto h = pick_at(session, p->x, p->y); h && std::ranges::find(handles_, *h) == handles_.end())
            handles_.push_back(*h);
        return StepOutcome::Continue;
    }
    if (is_enter(input)) return join_and_report(session);
    if (const std::string* k = keyword_of(input); k != nullptr && *k == "cLose") {
        auto closed = transform::close_arc(session, {*join_source_});
        if (!closed) return std::unexpected(closed.error());
        session.history(join_source_is_ellipse_ ? "The elliptical arc is now an ellipse." : "The arc is now a circle.");
        return StepOutcome::Done;
    }
    return StepOutcome::Continue;
}

StepResult SelectThenCommand::translate(Session& session, doc::Vec2 d, bool copy) {
    auto moved = transform::transform_entities(session, handles_, translation(d), copy);
    if (!moved) return std::unexpected(moved.error());
    session.set_selection({});
    return StepOutcome::Done;
}

StepResult SelectThenCommand::rotate_by(Session& session, double angle) {
    auto turned = transform::transform_entities(session, handles_, geom::rotation_about(points_.front(), angle), copy_);
    if (!turned) return std::unexpected(turned.error());
    session.set_selection({});
    return StepOutcome::Done;
}

StepResult SelectThenCommand::scale_by(Session& session, double factor) {
    if (!(factor > 1e-12) || !std::isfinite(factor))
        return std::unexpected(CommandError::plain("Requires a positive number."));
    session.last_scale = factor;
    const doc::Vec2 b = points_.front();
    auto scaled = transform::scale_entities(session, handles_, {b.x, b.y, transform::elevation(session)}, factor, copy_);
    if (!scaled) return std::unexpected(scaled.error());
    session.set_selection({});
    return StepOutcome::Done;
}

StepResult SelectThenCommand::step_rotate(Session& session, const Input& input) {
    double angle = session.last_rotation;
    if (const auto p = input.given_point()) {
        angle = angle_of(points_.front(), *p);
    } else if (const std::string* t = text_of(input)) {
        const units::AngleSettings settings = session.angle_settings();
        const auto parsed = units::parse_angle(*t, settings.aunits);
        if (!parsed || !std::isfinite(parsed->radians))
            return std::unexpected(CommandError::plain("Requires an angle or point."));
        angle = settings.angdir ? -parsed->radians : parsed->radians;
    } else if (!is_enter(input)) {
        return StepOutcome::Continue;
    }
    session.last_rotation = angle;
    return rotate_by(session, angle);
}

StepResult SelectThenCommand::step_rotate_reference(Session& session, const Input& input) {
    const units::AngleSettings settings = session.angle_settings();
    // An angle from two points, once both are given.
    const auto two_points = [&](doc::Vec2 p) -> std::expected<std::optional<double>, CommandError> {
        if (!first_point_) {
            first_point_ = p;
            return std::nullopt;
        }
        if ((p - *first_point_).length() < 1e-12)
            return std::unexpected(CommandError::plain("The two points must differ."));
        const double a = angle_of(*first_point_, p);
        first_point_.reset();
        return a;
    };
    const auto typed_angle = [&](const std::string& t) -> std::expected<double, CommandError> {
        const std::optional<double> a = is_angle_text(settings, t);
        if (!a || !std::isfinite(*a)) return std::unexpected(CommandError::plain("Requires an angle or point."));
        return *a;
    };
    if (!ref_angle_) {
        if (const auto p = input.given_point()) {
            auto a = two_points(*p);
            if (!a) return std::unexpected(a.error());
            if (*a) ref_angle_ = **a;
        } else if (const std::string* t = text_of(input)) {
            auto a = typed_angle(*t);
            if (!a) return std::unexpected(a.error());
            ref_angle_ = *a;
        } else if (is_enter(input)) {
            ref_angle_ = 0.0;
        }
        return StepOutcome::Continue;
    }
    std::optional<double> target;
    if (points_mode_) {
        const auto p = input.given_point();
        if (!p) return StepOutcome::Continue;
        auto a = two_points(*p);
        if (!a) return std::unexpected(a.error());
        if (!*a) return StepOutcome::Continue;
        target = **a;
    } else if (const auto p = input.given_point()) {
        target = angle_of(points_.front(), *p);
    } else if (const std::string* k = keyword_of(input); k != nullptr && *k == "Points") {
        points_mode_ = true;
        return StepOutcome::Continue;
    } else if (const std::string* t = text_of(input)) {
        auto a = typed_angle(*t);
        if (!a) return std::unexpected(a.error());
        target = *a;
    } else if (is_enter(input)) {
        target = 0.0;
    } else {
        return StepOutcome::Continue;
    }
    return rotate_by(session, *target - *ref_angle_);
}

StepResult SelectThenCommand::step_scale(Session& session, const Input& input) {
    double factor = session.last_scale;
    if (const auto p = input.given_point()) {
        factor = (*p - points_.front()).length();
    } else if (const std::string* t = text_of(input)) {
        const std::optional<double> d = units::parse_distance(*t);
        if (!d || !std::isfinite(*d)) return std::unexpected(CommandError::plain("Requires a positive number."));
        factor = *d;
    } else if (!is_enter(input)) {
        return StepOutcome::Continue;
    }
    if (!(factor > 1e-12) || !std::isfinite(factor)) {
        // Nothing to scale by: the command ends quietly.
        session.set_selection({});
        return StepOutcome::Done;
    }
    return scale_by(session, factor);
}

StepResult SelectThenCommand::step_scale_reference(Session& session, const Input& input) {
    const CommandError positive = CommandError::plain("Requires a positive number.");
    if (!ref_length_) {
        if (const auto p = input.given_point()) {
            if (!first_point_) {
                first_point_ = p;
                return StepOutcome::Continue;
            }
            const double d = (*p - *first_point_).length();
            if (!(d > 1e-12) || !std::isfinite(d)) return std::unexpected(positive);
            ref_length_ = d;
            first_point_.reset();
        } else if (const std::string* t = text_of(input)) {
            const std::optional<double> d = units::parse_distance(*t);
            if (!d || !(*d > 1e-12) || !std::isfinite(*d)) return std::unexpected(positive);
            ref_length_ = *d;
        } else if (is_enter(input)) {
            if (first_point_) return StepOutcome::Done;
            ref_length_ = 1.0;
        }
        return StepOutcome::Continue;
    }
    double length = 0.0;
    if (const auto p = input.given_point()) {
        length = (*p - points_.front()).length();
    } else if (const std::string* t = text_of(input)) {
        const std::optional<double> d = units::parse_distance(*t);
        if (!d || !(*d > 1e-12) || !std::isfinite(*d)) return std::unexpected(positive);
        length = *d;
    } else if (is_enter(input)) {
        return StepOutcome::Done;
    } else {
        return StepOutcome::Continue;
    }
    return scale_by(session, length / *ref_length_);
}

StepResult SelectThenCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    if (!selected_) {
        SelectOutcome outcome = selection_.step(session, input);
        if (auto* chosen = std::get_if<SelectOutcome::Selected>(&outcome.value)) {
            handles_ = std::move(chosen->handles);
            selected_ = true;
            return after_selection(session);
        }
        if (std::holds_alternative<SelectOutcome::Nothing>(outcome.value)) return StepOutcome::Done;
        return StepOutcome::Continue;
    }
    if (asking_erase_) {
        const std::string* k = keyword_of(input);
        const std::string* t = text_of(input);
        const bool erase = (k != nullptr && *k == "Yes") ||
                           (t != nullptr && std::tolower(static_cast<unsigned char>(t->front())) == 'y');
        auto mirrored = transform::transform_entities(
            session, handles_, geom::mirror_about_line(points_[0], points_[1]), !erase);
        if (!mirrored) return std::unexpected(mirrored.error());
        session.set_selection({});
        return StepOutcome::Done;
    }
    if (join_source_) return step_join(session, input);
    if (reference_ && op_ == ModifyOp::Rotate) return step_rotate_reference(session, input);
    if (reference_ && op_ == ModifyOp::Scale) return step_scale_reference(session, input);
    const std::optional<doc::Vec2> p = input.given_point();
    if (points_.empty()) {
        if (p) {
            points_.push_back(*p);
        } else if (is_enter(input)) {
            return StepOutcome::Done;
        }
        return StepOutcome::Continue;
    }
    const doc::Vec2 base = points_.front();
    if (const std::string* k = keyword_of(input)) {
        if (*k == "Copy" && (op_ == ModifyOp::Rotate || op_ == ModifyOp::Scale)) {
            copy_ = true;
            session.history("Rotating/scaling a copy of the selected objects.");
        } else if (*k == "Reference" && (op_ == ModifyOp::Rotate || op_ == ModifyOp::Scale)) {
            reference_ = true;
        } else if (*k == "Exit" && op_ == ModifyOp::Copy) {
            session.set_selection({});
            return StepOutcome::Done;
        }
        // COPY's "Array" and "Undo" leave the prompt as it is.
        return StepOutcome::Continue;
    }
    switch (op_) {
    case ModifyOp::Move:
        if (p) return translate(session, *p - base, false);
        if (is_enter(input)) return translate(session, base, false);
        return StepOutcome::Continue;
    case ModifyOp::Copy:
        if (p) {
            auto copied = transform::transform_entities(session, handles_, translation(*p - base), true);
            if (!copied) return std::unexpected(copied.error());
            return StepOutcome::Continue;
        }
        if (is_enter(input)) {
            session.set_selection({});
            return StepOutcome::Done;
        }
        return StepOutcome::Continue;
    case ModifyOp::Rotate: return step_rotate(session, input);
    case ModifyOp::Scale: return step_scale(session, input);
    case ModifyOp::Mirror:
        if (p) {
            if ((*p - base).length() <= 1e-9)
                return std::unexpected(CommandError::plain("Mirror line points must differ."));
            points_.push_back(*p);
            asking_erase_ = true;
            return StepOutcome::Continue;
        }
        if (is_enter(input)) return StepOutcome::Done;
        return StepOutcome::Continue;
    default: return StepOutcome::Continue;
    }
}

std::optional<geom::Affine2> SelectThenCommand::cursor_matrix(doc::Vec2 c) const {
    const doc::Vec2 base = points_.front();
    switch (op_) {
    case ModifyOp::Move:
    case ModifyOp::Copy: return translation(c - base);
    case ModifyOp::Rotate:
        if (reference_) {
            if (!ref_angle_ || points_mode_) return std::nullopt;
            return geom::rotation_about(base, angle_of(base, c) - *ref_angle_);
        }
        return geom::rotation_about(base, angle_of(base, c));
    case ModifyOp::Scale: {
        if (reference_) {
            if (!ref_length_) return std::nullopt;
            const double f = (c - base).length() / *ref_length_;
            if (!(f > 1e-12) || !std::isfinite(f)) return std::nullopt;
            return scaling(base, f);
        }
        return scaling(base, std::max((c - base).length(), 1e-9));
    }
    case ModifyOp::Mirror: return geom::mirror_about_line(base, c);
    default: return std::nullopt;
    }
}

std::vector<doc::EntityKind> SelectThenCommand::preview(const Session& session, doc::Vec2 cursor) const {
    std::vector<doc::EntityKind> out;
    const bool transforms = op_ == ModifyOp::Move || op_ == ModifyOp::Copy || op_ == ModifyOp::Rotate ||
                            op_ == ModifyOp::Scale || op_ == ModifyOp::Mirror;
    if (!selected_ || points_.empty() || !transforms || asking_erase_) return out;
    // A pending first point of a two-point answer shows only its rubber band.
    if (first_point_) {
        out.push_back(doc::Line{{first_point_->x, first_point_->y, 0}, {cursor.x, cursor.y, 0}});
        return out;
    }
    const std::optional<geom::Affine2> m = cursor_matrix(cursor);
    if (!m) return out;
    const DocumentEntry* entry = session.current_document();
    if (entry != nullptr && entry->model != nullptr) {
        for (std::size_t i = 0; i < handles_.size() && i < kMaxPreview; ++i) {
            const doc::Entity* e = find_anywhere(*entry->model, handles_[i]);
            if (e == nullptr) continue;
            doc::EntityKind moved = e->kind;
            doc::transform(moved, *m);
            out.push_back(std::move(moved));
        }
    }
    const doc::Vec2 base = points_.front();
    out.push_back(doc::Line{{base.x, base.y, 0}, {cursor.x, cursor.y, 0}});
    return out;
}

Prompt MoveCopyCommand::prompt(const Session& session) const {
    if (displacement_) return point_prompt("Specify displacement").with_default("0,0");
    return SelectThenCommand::prompt(session);
}

StepResult MoveCopyCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    if (displacement_) {
        doc::Vec2 d{0.0, 0.0};
        if (const auto p = input.given_point()) {
            d = *p;
        } else if (!is_enter(input)) {
            return StepOutcome::Continue;
        }
        if (d.x == 0.0 && d.y == 0.0) {
            session.set_selection({});
            return StepOutcome::Done;
        }
        return translate(session, d, op() == ModifyOp::Copy);
    }
    if (awaiting_base()) {
        const std::string* k = keyword_of(input);
        if ((k != nullptr && *k == "Displacement") || is_enter(input)) {
            displacement_ = true;
            return StepOutcome::Continue;
        }
    }
    return SelectThenCommand::step(session, input);
}

}  // namespace plandrix::engine::cmd::modify
