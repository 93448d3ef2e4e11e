#include "engine/cmd/modify/stretch.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "doc/text.hpp"
#include "doc/transform.hpp"
#include "engine/cmd/modify/transform.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/picking.hpp"
#include "engine/select_geometry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::modify::stretch {

namespace {

constexpr std::size_t kMaxPoints = 10000;
constexpr std::size_t kPreviewLimit = 500;

CommandError invalid(std::string message) { return CommandError::invalid_params("stretch", std::move(message)); }

geom::Affine2 translation(double dx, double dy) { return geom::Affine2{1.0, 0.0, 0.0, 1.0, dx, dy}; }

bool in_regions(const std::vector<StretchRegion>& regions, doc::Vec2 p) {
    return std::ranges::any_of(regions, [p](const StretchRegion& r) { return r.contains(p); });
}

// Moves the point when it lies in the regions; z stays.
void move_if_inside(doc::Vec3& p, const std::vector<StretchRegion>& regions, double dx, double dy) {
    if (!in_regions(regions, p.xy())) return;
    p.x += dx;
    p.y += dy;
}

void move_if_inside(doc::Vec2& p, const std::vector<StretchRegion>& regions, double dx, double dy) {
    if (!in_regions(regions, p)) return;
    p.x += dx;
    p.y += dy;
}

doc::Line flat_line(doc::Vec2 a, doc::Vec2 b) { return doc::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}; }

// Stretches one object of the drawing in place with the regions.
std::expected<void, CommandError> stretch_in_document(doc::Document& document, doc::Handle handle,
                                                      const std::vector<StretchRegion>& regions, double dx,
                                                      double dy) {
    auto edited =
        document.entity_for_edit(handle, [&](doc::Entity& e) { stretch_entity(e.kind, regions, dx, dy); });
    if (!edited) return std::unexpected(CommandError::plain(edited.error().message()));
    return {};
}

void append_unique(std::vector<doc::Handle>& list, doc::Handle h) {
    if (std::ranges::find(list, h) == list.end()) list.push_back(h);
}

}  // namespace

StretchRegion StretchRegion::rectangle(doc::Vec2 a, doc::Vec2 b) {
    return StretchRegion{Rectangle{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}}};
}

bool StretchRegion::contains(doc::Vec2 p) const {
    if (const auto* r = std::get_if<Rectangle>(&shape))
        return r->min.x <= p.x && p.x <= r->max.x && r->min.y <= p.y && p.y <= r->max.y;
    const std::vector<doc::Vec2>& pts = std::get<Polygon>(shape).points;
    if (pts.size() < 3) return false;
    bool inside = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const doc::Vec2 a = pts[i];
        const doc::Vec2 b = pts[j];
        if ((a.y > p.y) != (b.y > p.y)) {
            const double xc = (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
            if (xc > p.x) inside = !inside;
        }
    }
    return inside;
}

void stretch_entity(doc::EntityKind& kind, const std::vector<StretchRegion>& regions, double dx, double dy) {
    if (auto* line = doc::get_if<doc::Line>(&kind)) {
        move_if_inside(line->a, regions, dx, dy);
        move_if_inside(line->b, regions, dx, dy);
    } else if (auto* arc = doc::get_if<doc::Arc>(&kind)) {
        move_if_inside(arc->center, regions, dx, dy);
    } else if (auto* pl = doc::get_if<doc::LwPolyline>(&kind)) {
        for (geom::PolyVertex& v : pl->vertices) move_if_inside(v.p, regions, dx, dy);
    } else if (auto* dim = doc::get_if<doc::Dimension>(&kind)) {
        move_if_inside(dim->defpt, regions, dx, dy);
        move_if_inside(dim->text_mid, regions, dx, dy);
        move_if_inside(dim->p13, regions, dx, dy);
        move_if_inside(dim->p14, regions, dx, dy);
        // The drawn graphics no longer match the moved points.
        dim->block.reset();
    } else if (auto* mline = doc::get_if<doc::MLine>(&kind)) {
        for (doc::MLineVertex& v : mline->vertices) move_if_inside(v.p, regions, dx, dy);
    } else if (auto* solid = doc::get_if<doc::Solid>(&kind)) {
        for (doc::Vec3& c : solid->corners) move_if_inside(c, regions, dx, dy);
    } else if (auto* trace = doc::get_if<doc::Trace>(&kind)) {
        for (doc::Vec3& c : trace->corners) move_if_inside(c, regions, dx, dy);
    } else {
        const std::optional<doc::Vec2> key = object_first_point(doc::Entity{doc::Handle{}, {}, kind});
        if (key && in_regions(regions, *key)) doc::transform(kind, translation(dx, dy));
    }
}

void add_multilines_in_region(const doc::Document& document, const doc::Space& space, const StretchRegion& region,
                              std::vector<doc::Handle>& handles) {
    const doc::Store* store = document.store(space);
    if (store == nullptr) return;
    for (const doc::Entity& e : store->iter()) {
        const auto* mline = doc::get_if<doc::MLine>(&e.kind);
        if (mline == nullptr || !document.is_shown(e) || std::ranges::find(handles, e.handle) != handles.end())
            continue;
        if (std::ranges::any_of(mline->vertices, [&](const doc::MLineVertex& v) { return region.contains(v.p.xy()); }))
            handles.push_back(e.handle);
    }
}

std::expected<std::optional<std::vector<doc::Vec2>>, CommandError> point_list_param(const nlohmann::json& params,
                                                                                    std::string_view key,
                                                                                    std::size_t min) {
    std::optional<std::vector<doc::Vec2>> points = points_param_by_key(params, key);
    if (!points) return std::nullopt;
    const bool finite = std::ranges::all_of(*points, [](doc::Vec2 p) { return p.is_finite(); });
    if (points->size() < min || points->size() > kMaxPoints || !finite)
        return std::unexpected(invalid("`" + std::string(key) + "` needs " + std::to_string(min) +
                                       " to 10000 finite points"));
    return points;
}

std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params) {
    doc::Vec2 delta;
    if (const std::optional<doc::Vec2> d = point_param(params, "delta")) {
        delta = *d;
    } else {
        auto from = required_point_param("stretch", params, "from");
        if (!from) return std::unexpected(from.error());
        auto to = required_point_param("stretch", params, "to");
        if (!to) return std::unexpected(to.error());
        delta = *to - *from;
    }
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Space space = session.target_space();
    auto fence = point_list_param(params, "fence", 2);
    if (!fence) return std::unexpected(fence.error());
    if (*fence) {
        const std::vector<doc::Handle> crossed = objects_crossing_fence(*entry->model, space, **fence);
        auto moved = transform::transform_entities(session, crossed, translation(delta.x, delta.y), false);
        if (!moved) return std::unexpected(moved.error());
        return nlohmann::json{{"stretched", moved->size()}};
    }
    auto polygon = point_list_param(params, "polygon", 3);
    if (!polygon) return std::unexpected(polygon.error());
    std::vector<doc::Handle> handles;
    std::optional<StretchRegion> region;
    if (*polygon) {
        handles = entities_in_polygon(*entry->model, space, **polygon, true);
        region = StretchRegion{StretchRegion::Polygon{**polygon}};
    } else {
        const std::optional<std::vector<doc::Vec2>> window = points_param_by_key(params, "window");
        if (!window) return std::unexpected(invalid("`window` [[x,y],[x,y]], `polygon` or `fence` is required"));
        if (window->size() < 2) return std::unexpected(invalid("window needs 2 corners"));
        region = StretchRegion::rectangle((*window)[0], (*window)[1]);
        geom::Extents rect;
        rect.add((*window)[0]);
        rect.add((*window)[1]);
        handles = entities_in_rect(*entry->model, space, rect, true);
    }
    add_multilines_in_region(*entry->model, space, *region, handles);
    std::erase_if(handles, [&](doc::Handle h) { return entity_locked(session, h); });
    doc::Document& document = doc::make_mut(entry->model);
    const std::vector<StretchRegion> regions{*region};
    for (const doc::Handle h : handles) {
        auto done = stretch_in_document(document, h, regions, delta.x, delta.y);
        if (!done) return std::unexpected(done.error());
    }
    return nlohmann::json{{"stretched", handles.size()}};
}

// ---- The typed command ------------------------------------------------------

StepResult StretchCommand::start(Session& session) {
    session.set_selection({});
    session.message("Select objects to stretch by crossing-window or crossing-polygon...");
    return StepOutcome::Continue;
}

Prompt StretchCommand::prompt(const Session& /*session*/) const {
    PromptAccept accept;
    accept.point = true;
    accept.text = true;
    accept.enter = true;
    switch (step_) {
        case Step::Selecting: {
            if (pending_) {
                Prompt p = selection_subprompt(*pending_);
                p.accept.point = true;
                p.accept.text = true;
                p.accept.enter = true;
                return p;
            }
            if (first_corner_) {
                Prompt p("Specify opposite corner", accept);
                p.base = *first_corner_;
                return p;
            }
            return Prompt(remove_ ? "Remove objects" : "Select objects", accept);
        }
        case Step::BasePoint:
            return Prompt("Specify base point", accept).with_keywords({"Displacement"}).with_default("Displacement");
        case Step::Displacement:
            return Prompt("Specify displacement", accept).with_default("0,0");
        case Step::SecondPoint: {
            Prompt p("Specify second point or <use first point as displacement>", accept);
            p.base = base_;
            return p;
        }
    }
    return Prompt("Select objects", accept);
}

void StretchCommand::add_found(Session& session, const std::vector<doc::Handle>& found, bool whole) {
    for (const doc::Handle h : found) {
        if (remove_) {
            std::erase(selected_, h);
            std::erase(moved_whole_, h);
            continue;
        }
        append_unique(selected_, h);
        if (whole) append_unique(moved_whole_, h);
    }
    if (found.empty()) {
        session.message("0 found");
    } else {
        session.message(std::to_string(found.size()) + " found, " + std::to_string(selected_.size()) + " total");
    }
    session.set_selection(selected_);
}

void StretchCommand::complete_submode(Session& session, const SelectionSubprompt& sub) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return;
    const doc::Space space = session.target_space();
    std::optional<std::vector<doc::Handle>> found = sub.select(*entry->model, space);
    if (!found) return;
    std::optional<StretchRegion> region;
    bool crossing = false;
    switch (sub.mode) {
        case SelectionMode::Window:
        case SelectionMode::Crossing:
        case SelectionMode::Box:
            region = StretchRegion::rectangle(sub.points[0], sub.points[1]);
            crossing = sub.mode == SelectionMode::Crossing ||
                       (sub.mode == SelectionMode::Box && sub.points[1].x < sub.points[0].x);
            break;
        case SelectionMode::WPolygon:
        case SelectionMode::CPolygon:
            region = StretchRegion{StretchRegion::Polygon{sub.points}};
            crossing = sub.mode == SelectionMode::CPolygon;
            break;
        default:
            break;
    }
    if (!remove_) {
        if (crossing && region) add_multilines_in_region(*entry->model, space, *region, *found);
        if (region) regions_.push_back(*region);
    }
    add_found(session, *found, sub.mode == SelectionMode::Fence);
}

StepResult StretchCommand::step_submode(Session& session, const Input& input, bool& handled) {
    SelectionSubprompt sub = std::move(*pending_);
    pending_.reset();
    handled = true;
    if (const std::optional<doc::Vec2> p = input.given_point()) {
        const bool complete = sub.add_point(*p);
        if (complete) {
            complete_submode(session, sub);
        } else {
            pending_ = std::move(sub);
        }
        return StepOutcome::Continue;
    }
    if (const std::string* typed = input.typed_text()) {
        const std::string word = doc::text::ascii_lower(doc::text::trim(*typed));
        if (word == "u" || word == "undo") {
            if (!sub.points.empty()) sub.points.pop_back();
            pending_ = std::move(sub);
            return StepOutcome::Continue;
        }
        handled = false;  // the sub-mode is dropped; the text is read afresh
        return StepOutcome::Continue;
    }
    if (std::holds_alternative<Input::Enter>(input.value)) {
        complete_submode(session, sub);
        return StepOutcome::Continue;
    }
    handled = false;
    return StepOutcome::Continue;
}

StepResult StretchCommand::select_text(Session& session, const std::string& typed) {
    std::string word = doc::text::ascii_lower(doc::text::trim(typed));
    if (!word.empty() && word.front() == '_') word.erase(0, 1);
    if (std::optional<SelectionSubprompt> sub = SelectionSubprompt::from_keyword(word);
        sub && sub->mode != SelectionMode::Group) {
        pending_ = std::move(sub);
        return StepOutcome::Continue;
    }
    if (word == "a" || word == "add") {
        remove_ = false;
        return StepOutcome::Continue;
    }
    if (word == "r" || word == "remove") {
        remove_ = true;
        return StepOutcome::Continue;
    }
    const bool all = word == "all";
    const bool last = word == "l" || word == "last";
    const bool previous = word == "p" || word == "previous";
    if (!all && !last && !previous) {
        session.message("*Invalid selection*");
        return StepOutcome::Continue;
    }
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    std::vector<doc::Handle> found;
    if (previous) {
        found = entry->previous_selection;
    } else if (const doc::Store* store = entry->model->store(session.target_space())) {
        std::optional<doc::Handle> top;
        for (const doc::Entity& e : store->iter()) {
            if (all) found.push_back(e.handle);
            top = e.handle;
        }
        if (last && top) found.push_back(*top);
    }
    add_found(session, found, true);
    return StepOutcome::Continue;
}

StepResult StretchCommand::step_selecting(Session& session, const Input& input) {
    if (pending_) {
        bool handled = false;
        StepResult r = step_submode(session, input, handled);
        if (handled || !r) return r;
    }
    if (const std::optional<doc::Vec2> p = input.given_point()) {
        const DocumentEntry* entry = session.current_document();
        if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
        const doc::Space space = session.target_space();
        if (first_corner_) {
            const doc::Vec2 first = *first_corner_;
            first_corner_.reset();
            const bool crossing = first.x > p->x;
            geom::Extents rect;
            rect.add(first);
            rect.add(*p);
            std::vector<doc::Handle> found = entities_in_rect(*entry->model, space, rect, crossing);
            const StretchRegion region = StretchRegion::rectangle(first, *p);
            if (!remove_) {
                if (crossing) add_multilines_in_region(*entry->model, space, region, found);
                regions_.push_back(region);
            }
            add_found(session, found, false);
            return StepOutcome::Continue;
        }
        const double tol = std::max(session.settings.pickbox, 1.0) * session.pixel_size() * 1.5;
        if (const std::optional<doc::Handle> hit = pick_entity_near(*entry->model, space, p->x, p->y, tol)) {
            add_found(session, {*hit}, true);
        } else {
            first_corner_ = *p;
        }
        return StepOutcome::Continue;
    }
    if (const std::string* typed = input.typed_text()) return select_text(session, *typed);
    if (const auto* picked = std::get_if<Input::Handles>(&input.value)) {
        add_found(session, picked->handles, true);
        return StepOutcome::Continue;
    }
    if (std::holds_alternative<Input::Enter>(input.value)) {
        if (first_corner_) {
            first_corner_.reset();
            return StepOutcome::Continue;
        }
        if (selected_.empty()) return StepOutcome::Done;
        if (DocumentEntry* entry = session.current_document()) entry->previous_selection = selected_;
        step_ = Step::BasePoint;
    }
    return StepOutcome::Continue;
}

StepResult StretchCommand::apply(Session& session, double dx, double dy) {
    std::vector<doc::Handle> whole;
    std::vector<doc::Handle> partial;
    for (const doc::Handle h : selected_) {
        (std::ranges::find(moved_whole_, h) != moved_whole_.end() ? whole : partial).push_back(h);
    }
    if (!whole.empty()) {
        auto moved = transform::transform_entities(session, whole, translation(dx, dy), false);
        if (!moved) return std::unexpected(moved.error());
    }
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    doc::Document& document = doc::make_mut(entry->model);
    for (const doc::Handle h : partial) {
        const doc::Entity* e = document.entity(h);
        if (e != nullptr) {
            const doc::Layer* layer = document.layer(e->common.layer);
            if (layer != nullptr && layer->locked) continue;
        }
        auto done = stretch_in_document(document, h, regions_, dx, dy);
        if (!done) return std::unexpected(done.error());
    }
    session.set_selection({});
    return StepOutcome::Done;
}

StepResult StretchCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    const std::optional<doc::Vec2> p = input.given_point();
    const bool enter = std::holds_alternative<Input::Enter>(input.value);
    switch (step_) {
        case Step::Selecting:
            return step_selecting(session, input);
        case Step::BasePoint:
            if (p) {
                base_ = *p;
                step_ = Step::SecondPoint;
            } else if (const std::string* t = input.typed_text(); enter || (t != nullptr && *t == "Displacement")) {
                step_ = Step::Displacement;
            }
            return StepOutcome::Continue;
        case Step::Displacement:
            if (p) return apply(session, p->x, p->y);
            if (enter) return StepOutcome::Done;
            return StepOutcome::Continue;
        case Step::SecondPoint:
            if (p) return apply(session, p->x - base_->x, p->y - base_->y);
            if (enter) return apply(session, base_->x, base_->y);
            return StepOutcome::Continue;
    }
    return StepOutcome::Continue;
}

std::vector<doc::EntityKind> StretchCommand::preview(const Session& session, doc::Vec2 cursor) const {
    std::vector<doc::EntityKind> out;
    if (step_ == Step::SecondPoint) {
        const DocumentEntry* entry = session.current_document();
        const doc::Vec2 d = cursor - *base_;
        for (std::size_t i = 0; entry != nullptr && entry->model != nullptr && i < selected_.size() &&
                                i < kPreviewLimit;
             ++i) {
            const doc::Entity* e = find_anywhere(*entry->model, selected_[i]);
            if (e == nullptr) continue;
            doc::EntityKind kind = e->kind;
            if (std::ranges::find(moved_whole_, selected_[i]) != moved_whole_.end()) {
                doc::transform(kind, translation(d.x, d.y));
            } else {
                stretch_entity(kind, regions_, d.x, d.y);
            }
            out.push_back(std::move(kind));
        }
        out.emplace_back(flat_line(*base_, cursor));
        return out;
    }
    if (step_ != Step::Selecting) return out;
    const auto rectangle = [&](doc::Vec2 b) {
        out.emplace_back(flat_line(b, {cursor.x, b.y}));
        out.emplace_back(flat_line({cursor.x, b.y}, cursor));
        out.emplace_back(flat_line(cursor, {b.x, cursor.y}));
        out.emplace_back(flat_line({b.x, cursor.y}, b));
    };
    if (first_corner_) {
        rectangle(*first_corner_);
    } else if (pending_ && !pending_->points.empty()) {
        const std::vector<doc::Vec2>& pts = pending_->points;
        switch (pending_->mode) {
            case SelectionMode::Window:
            case SelectionMode::Crossing:
            case SelectionMode::Box:
                rectangle(pts.front());
                break;
            case SelectionMode::Fence:
            case SelectionMode::WPolygon:
            case SelectionMode::CPolygon:
                for (std::size_t i = 0; i + 1 < pts.size(); ++i) out.emplace_back(flat_line(pts[i], pts[i + 1]));
                out.emplace_back(flat_line(pts.back(), cursor));
                if (pending_->mode != SelectionMode::Fence && pts.size() >= 2)
                    out.emplace_back(flat_line(cursor, pts.front()));
                break;
            default:
                break;
        }
    }
    return out;
}

}  // namespace plandrix::engine::cmd::modify::stretch
