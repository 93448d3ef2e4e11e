#include "engine/cmd/modify/offset_command.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "doc/text.hpp"
#include "engine/cmd/modify/offset.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/outline.hpp"
#include "engine/select_geometry.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace plandrix::engine::cmd::modify {

namespace {

bool header_on(const doc::Document& document, std::string_view name) {
    const doc::HeaderValue* v = document.header.get(name);
    if (v == nullptr) return false;
    const std::optional<std::int64_t> i = v->as_i64();
    return i && *i != 0;
}

// OFFSETDIST as a number; −1 (Through) when missing, a point, unreadable
// text or not finite.
double stored_distance(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return -1.0;
    const doc::HeaderValue* v = entry->model->header.get("OFFSETDIST");
    if (v == nullptr || std::holds_alternative<doc::HeaderValue::Point>(v->value)) return -1.0;
    const std::optional<double> d = v->as_f64();
    return d && std::isfinite(*d) ? *d : -1.0;
}

bool offsettable(const doc::EntityKind& kind) {
    return doc::holds_alternative<doc::Line>(kind) || doc::holds_alternative<doc::Circle>(kind) ||
           doc::holds_alternative<doc::Arc>(kind) || doc::holds_alternative<doc::Ellipse>(kind) ||
           doc::holds_alternative<doc::LwPolyline>(kind) || doc::holds_alternative<doc::Spline>(kind) ||
           doc::holds_alternative<doc::Ray>(kind) || doc::holds_alternative<doc::XLine>(kind);
}

// The smallest distance from the point to the straight parts of the
// object's outline.
double outline_distance(const doc::Document& document, const doc::Entity& entity, doc::Vec2 p) {
    double best = std::numeric_limits<double>::infinity();
    for (const OutlinePath& path : entity_outline(document, entity, 1e-4)) {
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            const doc::Vec2 a = path[i];
            const doc::Vec2 d = path[i + 1] - a;
            const double len2 = d.x * d.x + d.y * d.y;
            doc::Vec2 foot = a;
            if (len2 > 1e-18) foot = a + d * std::clamp(((p - a).x * d.x + (p - a).y * d.y) / len2, 0.0, 1.0);
            best = std::min(best, std::hypot(p.x - foot.x, p.y - foot.y));
        }
        if (path.size() == 1) best = std::min(best, std::hypot(p.x - path[0].x, p.y - path[0].y));
    }
    return best;
}

}  // namespace

std::pair<bool, bool> offset_settings(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return {false, false};
    return {header_on(*entry->model, "OFFSETERASE"), header_on(*entry->model, "OFFSETLAYER")};
}

void OffsetCommand::show_picked(Session& session) {
    session.set_selection(picked_ ? std::vector<doc::Handle>{*picked_} : std::vector<doc::Handle>{});
}

StepResult OffsetCommand::start(Session& session) {
    const DocumentEntry* entry = session.current_document();
    const std::vector<doc::Handle> selection = session.selection();
    if (session.settings.pickfirst && entry != nullptr && entry->model != nullptr && selection.size() == 1) {
        const doc::Entity* e = find_anywhere(*entry->model, selection.front());
        if (e != nullptr && offsettable(e->kind)) picked_ = selection.front();
    }
    show_picked(session);
    const auto [erase, current] = offset_settings(session);
    session.history(std::string("Current settings: Erase source=") + (erase ? "Yes" : "No") +
                    "  Layer=" + (current ? "Current" : "Source") + "  OFFSETGAPTYPE=0");
    return StepOutcome::Continue;
}

Prompt OffsetCommand::prompt(const Session& session) const {
    PromptAccept text_accept;
    text_accept.text = true;
    text_accept.enter = true;
    PromptAccept point_accept;
    point_accept.point = true;
    point_accept.enter = true;
    const auto [erase, current] = offset_settings(session);
    if (mode_ == Mode::EraseOption) {
        return Prompt("Erase source object after offsetting?", text_accept)
            .with_keywords({"Yes", "No"})
            .with_default(erase ? "Yes" : "No");
    }
    if (mode_ == Mode::LayerOption) {
        return Prompt("Enter layer option for offset objects", text_accept)
            .with_keywords({"Current", "Source"})
            .with_default(current ? "Current" : "Source");
    }
    if (!distance_known_ && !through_) {
        if (first_point_) {
            Prompt p("Specify second point", point_accept);
            p.base = *first_point_;
            return p;
        }
        PromptAccept accept = point_accept;
        accept.number = true;
        const double stored = stored_distance(session);
        return Prompt("Specify offset distance", accept)
            .with_keywords({"Through", "Erase", "Layer"})
            .with_default_owned(stored < 0.0 ? std::string("Through") : doc::text::format_f64_fixed(stored));
    }
    if (!picked_) {
        Prompt p("Select object to offset", point_accept);
        p.pick_one = true;
        return std::move(p).with_keywords({"Exit", "Undo"}).with_default("Exit");
    }
    Prompt p(through_ ? "Specify through point" : "Specify point on side to offset", point_accept);
    if (multiple_) return std::move(p).with_keywords({"Exit", "Undo"}).with_default("next object");
    return std::move(p).with_keywords({"Exit", "Multiple", "Undo"}).with_default("Exit");
}

StepResult OffsetCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    if (mode_ != Mode::Main) return step_option(session, input);
    if (!distance_known_ && !through_) return step_distance(session, input);
    return step_offset(session, input);
}

StepResult OffsetCommand::step_option(Session& session, const Input& input) {
    const std::string* typed = input.typed_text();
    if (typed == nullptr) {
        if (std::holds_alternative<Input::Enter>(input.value)) mode_ = Mode::Main;
        return StepOutcome::Continue;
    }
    const std::string answer = doc::text::ascii_lower(*typed);
    if (answer.empty()) {
        mode_ = Mode::Main;
        return StepOutcome::Continue;
    }
    const bool erase_option = mode_ == Mode::EraseOption;
    const char yes = erase_option ? 'y' : 'c';
    const char no = erase_option ? 'n' : 's';
    if (answer.front() != yes && answer.front() != no)
        return std::unexpected(CommandError::plain("Invalid option keyword."));
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    doc::make_mut(entry->model)
        .header.set(erase_option ? "OFFSETERASE" : "OFFSETLAYER",
                    doc::HeaderValue::Int{answer.front() == yes ? 1 : 0});
    mode_ = Mode::Main;
    return StepOutcome::Continue;
}

StepResult OffsetCommand::step_distance(Session& session, const Input& input) {
    const auto take = [&](double d) -> StepResult {
        if (!(d > 0.0) || !std::isfinite(d)) return std::unexpected(CommandError::plain("Requires a positive distance."));
        DocumentEntry* entry = session.current_document();
        if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
        doc::make_mut(entry->model).header.set("OFFSETDIST", doc::HeaderValue::Real{d});
        distance_ = d;
        distance_known_ = true;
        first_point_.reset();
        return StepOutcome::Continue;
    };
    if (const std::optional<doc::Vec2> p = input.given_point()) {
        if (!p->is_finite()) return std::unexpected(CommandError::plain("Invalid point."));
        if (!first_point_) {
            first_point_ = *p;
            return StepOutcome::Continue;
        }
        return take(std::hypot(p->x - first_point_->x, p->y - first_point_->y));
    }
    if (const auto* k = std::get_if<Input::Keyword>(&input.value)) {
        if (k->text == "Erase") {
            mode_ = Mode::EraseOption;
            return StepOutcome::Continue;
        }
        if (k->text == "Layer") {
            mode_ = Mode::LayerOption;
            return StepOutcome::Continue;
        }
        if (k->text == "Through") {
            through_ = true;
            first_point_.reset();
            return StepOutcome::Continue;
        }
    }
    if (const std::string* text = input.typed_text()) {
        const std::optional<double> d = units::parse_distance(*text);
        if (!d) return std::unexpected(CommandError::plain("Requires a positive distance."));
        return take(*d);
    }
    if (std::holds_alternative<Input::Enter>(input.value)) {
        first_point_.reset();
        if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
        const double stored = stored_distance(session);
        if (stored <= 0.0) {
            through_ = true;
        } else {
            distance_ = stored;
            distance_known_ = true;
        }
    }
    return StepOutcome::Continue;
}

StepResult OffsetCommand::offset_at(Session& session, doc::Vec2 point) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Entity* found = find_anywhere(*entry->model, *picked_);
    if (found == nullptr) {
        if (!multiple_) picked_.reset();
        show_picked(session);
        return StepOutcome::Continue;
    }
    const doc::Entity source = *found;
    const double distance = through_ ? outline_distance(*entry->model, source, point) : distance_;
    std::optional<doc::EntityKind> geometry = offset_geometry(source.kind, distance, point);
    if (!geometry) {
        session.message("Cannot offset that object.");
    } else {
        doc::Shared<doc::Document> before = entry->model;
        const auto [erase, current] = offset_settings(session);
        auto made = add_offset_object(session, source, std::move(*geometry), current, erase);
        if (!made) return std::unexpected(made.error());
        undo_.push_back(UndoStep{std::move(before), picked_});
    }
    if (!multiple_) picked_.reset();
    show_picked(session);
    return StepOutcome::Continue;
}

StepResult OffsetCommand::undo(Session& session) {
    if (undo_.empty()) {
        session.message("Nothing to undo.");
        return StepOutcome::Continue;
    }
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    UndoStep last = std::move(undo_.back());
    undo_.pop_back();
    // The objects go back; settings changed since stay as they are now.
    doc::Header header = entry->model->header;
    entry->model = std::move(last.model);
    doc::make_mut(entry->model).header = std::move(header);
    if (multiple_) {
        picked_ = last.picked;
    } else {
        picked_.reset();
    }
    show_picked(session);
    return StepOutcome::Continue;
}

StepResult OffsetCommand::step_offset(Session& session, const Input& input) {
    if (const std::optional<doc::Vec2> p = input.given_point()) {
        if (picked_) return offset_at(session, *p);
        auto hit = session.pick_near(session.target_space(), *p, pick_tolerance(session));
        if (!hit) return std::unexpected(hit.error());
        if (!*hit) {
            session.message("*Invalid selection*");
            return StepOutcome::Continue;
        }
        picked_ = **hit;
        show_picked(session);
        return StepOutcome::Continue;
    }
    if (const auto* k = std::get_if<Input::Keyword>(&input.value)) {
        if (k->text == "Exit") {
            session.set_selection({});
            return StepOutcome::Done;
        }
        if (k->text == "Undo") return undo(session);
        if (k->text == "Multiple" && picked_) multiple_ = true;
        return StepOutcome::Continue;
    }
    if (std::holds_alternative<Input::Enter>(input.value)) {
        if (!picked_ || !multiple_) {
            session.set_selection({});
            return StepOutcome::Done;
        }
        multiple_ = false;
        picked_.reset();
        session.set_selection({});
    }
    return StepOutcome::Continue;
}

std::vector<doc::EntityKind> OffsetCommand::preview(const Session& session, doc::Vec2 cursor) const {
    if (first_point_) {
        if (!cursor.is_finite()) return {};
        return {doc::Line{{first_point_->x, first_point_->y, 0.0}, {cursor.x, cursor.y, 0.0}}};
    }
    const DocumentEntry* entry = session.current_document();
    if (!picked_ || entry == nullptr || entry->model == nullptr) return {};
    const doc::Entity* found = find_anywhere(*entry->model, *picked_);
    if (found == nullptr) return {};
    const double distance =
        distance_known_ ? distance_ : pick_distance(*entry->model, *found, cursor.x, cursor.y, 0.001);
    std::optional<doc::EntityKind> geometry = offset_geometry(found->kind, distance, cursor);
    if (!geometry) return {};
    return {std::move(*geometry)};
}

}  // namespace plandrix::engine::cmd::modify
