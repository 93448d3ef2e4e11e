#include "engine/cmd/modify/centermark.hpp"

#include <charconv>
#include <cmath>
#include <memory>

#include "doc/document.hpp"
#include "doc/linetype.hpp"
#include "doc/text.hpp"
#include "engine/cmd/modify/catalog.hpp"
#include "engine/cmd/modify/chamfer.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::modify::centermark {

namespace {

bool metric(const doc::Document& document) {
    const doc::HeaderValue* v = document.header.get("MEASUREMENT");
    const auto* i = v == nullptr ? nullptr : std::get_if<doc::HeaderValue::Int>(&v->value);
    return i != nullptr && i->value == 1;
}

std::string hex_text(doc::Handle h) { return h.to_hex(); }

// The mean of two values without overflow near the floating-point limit.
double middle(double a, double b) { return a / 2.0 + b / 2.0; }

}  // namespace

double center_mark_extension(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return 0.12;
    const double fallback = metric(*entry->model) ? 3.5 : 0.12;
    return fillet::header_real(session, "CENTEREXE").value_or(fallback);
}

std::expected<doc::Handle, CommandError> add_center_line(Session& session, doc::Vec2 p1, doc::Vec2 p2) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const bool has_center = std::any_of(entry->model->linetypes.begin(), entry->model->linetypes.end(),
                                        [](const doc::Linetype& l) { return doc::text::iequals(l.name, "center"); });
    if (!has_center) {
        std::vector<doc::Linetype> builtin = doc::builtin_linetypes();
        if (metric(*entry->model)) builtin = doc::builtin_linetypes_to_metric(std::move(builtin));
        for (doc::Linetype& l : builtin) {
            if (l.name == "CENTER") {
                doc::make_mut(entry->model).linetypes.push_back(std::move(l));
                break;
            }
        }
    }
    auto added = session.add_entity(doc::Line{{p1.x, p1.y, 0}, {p2.x, p2.y, 0}});
    if (!added) return std::unexpected(added.error());
    doc::Document& document = doc::make_mut(session.current_document()->model);
    if (auto done = document.entity_for_edit(*added, [](doc::Entity& e) { e.common.linetype = "CENTER"; }); !done)
        return std::unexpected(CommandError::from_error(done.error()));
    return *added;
}

std::expected<std::vector<std::string>, CommandError> centermark_for_arc(Session& session, doc::Handle handle) {
    auto copy = entity_clone(session, handle);
    if (!copy) return std::unexpected(copy.error());
    doc::Vec2 c;
    double r = 0.0;
    if (const auto* circle = doc::get_if<doc::Circle>(&copy->kind)) {
        c = circle->center.xy(), r = circle->radius;
    } else if (const auto* arc = doc::get_if<doc::Arc>(&copy->kind)) {
        c = arc->center.xy(), r = arc->radius;
    } else {
        return std::unexpected(CommandError::plain("Select a circle or arc."));
    }
    const double g = r + center_mark_extension(session);
    auto h = add_center_line(session, {c.x - g, c.y}, {c.x + g, c.y});
    if (!h) return std::unexpected(h.error());
    auto v = add_center_line(session, {c.x, c.y - g}, {c.x, c.y + g});
    if (!v) return std::unexpected(v.error());
    return std::vector<std::string>{hex_text(*h), hex_text(*v)};
}

std::expected<doc::Handle, CommandError> centerline_from_lines(Session& session, doc::Handle first,
                                                               doc::Handle second) {
    auto l1 = line_by_handle(session, first);
    if (!l1) return std::unexpected(l1.error());
    auto l2 = line_by_handle(session, second);
    if (!l2) return std::unexpected(l2.error());
    const auto [a, b] = *l1;
    auto [cs, ce] = *l2;
    if ((b - a).dot(ce - cs) < 0) std::swap(cs, ce);
    const doc::Vec2 s{middle(a.x, cs.x), middle(a.y, cs.y)};
    const doc::Vec2 e{middle(b.x, ce.x), middle(b.y, ce.y)};
    const double len = (e - s).length();
    const doc::Vec2 u = len > 1e-9 ? (e - s) * (1.0 / len) : doc::Vec2{0, 0};
    if (u.x == 0.0 && u.y == 0.0) return std::unexpected(CommandError::plain("The lines do not define a center line."));
    const double x = center_mark_extension(session);
    return add_center_line(session, s - u * x, e + u * x);
}

std::expected<nlohmann::json, CommandError> centermark_run(Session& session, const nlohmann::json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    if (handles->empty())
        return std::unexpected(CommandError::invalid_params("centermark", "`handle` or `handles` is required"));
    nlohmann::json made = nlohmann::json::array();
    for (const doc::Handle h : *handles) {
        auto lines = centermark_for_arc(session, h);
        if (!lines) return std::unexpected(lines.error());
        for (const std::string& l : *lines) made.push_back(l);
    }
    return nlohmann::json{{"handles", made}};
}

std::expected<nlohmann::json, CommandError> centerline_run(Session& session, const nlohmann::json& params) {
    const auto h1 = fillet::handle_value(params, "h1");
    if (!h1) return std::unexpected(CommandError::invalid_params("centerline", "`h1` is required"));
    const auto h2 = fillet::handle_value(params, "h2");
    if (!h2) return std::unexpected(CommandError::invalid_params("centerline", "`h2` is required"));
    auto made = centerline_from_lines(session, *h1, *h2);
    if (!made) return std::unexpected(made.error());
    return nlohmann::json{{"handle", made->to_hex()}};
}

StepResult CenterMarkCommand::start(Session& session) {
    session.set_selection({});
    return StepOutcome::Continue;
}

Prompt CenterMarkCommand::prompt(const Session& /*session*/) const {
    PromptAccept accept;
    accept.point = true;
    accept.enter = true;
    const char* message = mark_ ? "Select circle or arc to add center mark"
                          : first_line_ ? "Select second line"
                                        : "Select first line";
    Prompt p(message, accept);
    p.pick_one = true;
    return p;
}

StepResult CenterMarkCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    if (std::holds_alternative<Input::Enter>(input.value)) return StepOutcome::Done;
    const auto* point = std::get_if<Input::Point>(&input.value);
    if (point == nullptr) return StepOutcome::Continue;
    const std::optional<doc::Handle> picked = pick_at(session, point->point.x, point->point.y);
    if (!picked) return std::unexpected(CommandError::plain("*Invalid selection*"));
    if (mark_) {
        if (auto made = centermark_for_arc(session, *picked); !made) return std::unexpected(made.error());
        return StepOutcome::Continue;
    }
    if (!first_line_) {
        auto copy = entity_clone(session, *picked);
        if (!copy) return std::unexpected(copy.error());
        if (!doc::holds_alternative<doc::Line>(copy->kind)) return std::unexpected(CommandError::plain("Select a line."));
        first_line_ = *picked;
        return StepOutcome::Continue;
    }
    if (auto made = centerline_from_lines(session, *first_line_, *picked); !made) return std::unexpected(made.error());
    return StepOutcome::Done;
}

CommandList commands() {
    const auto row = [](std::string name, std::string label, std::string params, CommandRun run, bool mark) {
        CommandSpec spec = modify_row(std::move(name), std::move(label), {}, std::move(params), std::move(run),
                                      [mark](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
                                          return std::make_unique<CenterMarkCommand>(mark);
                                      });
        spec.menu_path.clear();  // drawn from the draw menus, not Modify
        return spec;
    };
    return {row("centermark", "Center Mark", "{handle | handles} (circles/arcs; lines on the CENTER linetype)",
                &centermark_run, true),
            row("centerline", "Center Line", "{h1, h2} (two lines)", &centerline_run, false)};
}

}  // namespace plandrix::engine::cmd::modify::centermark
