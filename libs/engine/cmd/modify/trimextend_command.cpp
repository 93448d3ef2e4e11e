#include "engine/cmd/modify/trimextend_command.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "doc/text.hpp"
#include "engine/cmd/modify/trimextend.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::trimextend {

namespace {

std::optional<std::int64_t> header_int(const Session& session, std::string_view name) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::nullopt;
    const doc::HeaderValue* v = entry->model->header.get(name);
    if (v == nullptr) return std::nullopt;
    return v->as_i64();
}

// Quick mode unless TRIMEXTENDMODE reads 0.
bool quick_mode(const Session& session) { return header_int(session, "TRIMEXTENDMODE").value_or(1) != 0; }

// Edges count as extended only in standard mode with EDGEMODE on.
bool edges_extended(const Session& session) {
    return header_int(session, "EDGEMODE").value_or(0) != 0 && !quick_mode(session);
}

std::string_view projection_name(const Session& session) {
    const std::optional<std::int64_t> p = header_int(session, "PROJMODE");
    if (p == 0) return "None";
    if (p == 2) return "View";
    return "UCS";
}

bool is_enter(const Input& input) { return std::holds_alternative<Input::Enter>(input.value); }

doc::Line flat_line(doc::Vec2 a, doc::Vec2 b) { return doc::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}; }

}  // namespace

void TrimExtendCommand::begin_edge_selection(Session& session) {
    session.message(extend_ ? "Select boundary edges ..." : "Select cutting edges ...");
    session.set_selection({});
    state_ = SelectEdges{};
}

StepResult TrimExtendCommand::start(Session& session) {
    session.set_selection({});
    const bool edge_on = header_int(session, "EDGEMODE").value_or(0) != 0;
    const bool standard = header_int(session, "TRIMEXTENDMODE") == 0;
    session.history("Current settings: Projection=" + std::string(projection_name(session)) +
                    ", Edge=" + (edge_on ? "Extend" : "None") + ", Mode=" + (standard ? "Standard" : "Quick"));
    if (standard) begin_edge_selection(session);
    return StepOutcome::Continue;
}

Prompt TrimExtendCommand::prompt(const Session& session) const {
    const bool has_doc = session.current_document() != nullptr;
    const auto point_prompt = [](std::string message) {
        PromptAccept accept;
        accept.point = true;
        accept.enter = true;
        return Prompt(std::move(message), accept);
    };
    const auto select_prompt = [](std::string message, std::string_view default_value) {
        PromptAccept accept;
        accept.select = true;
        accept.enter = true;
        return Prompt(std::move(message), accept).with_default(default_value);
    };
    const auto option_prompt = [](std::string message, std::vector<std::string> keywords,
                                  std::string_view default_value) {
        PromptAccept accept;
        accept.text = true;
        accept.enter = true;
        return Prompt(std::move(message), accept).with_keywords(std::move(keywords)).with_default(default_value);
    };
    if (std::holds_alternative<Main>(state_)) {
        std::vector<std::string> keywords{extend_ ? "Boundary edges" : "cuTting edges", "Fence", "Crossing", "mOde",
                                          "Project"};
        if (has_doc && !quick_mode(session)) keywords.emplace_back("Edge");
        if (!extend_) keywords.emplace_back("eRase");
        keywords.emplace_back("Undo");
        return point_prompt(extend_ ? "Select object to extend or shift-select to trim"
                                    : "Select object to trim or shift-select to extend")
            .with_keywords(std::move(keywords));
    }
    if (std::holds_alternative<SelectEdges>(state_)) return select_prompt("Select objects or", "select all");
    if (std::holds_alternative<Erase>(state_)) return select_prompt("Select objects to erase or", "exit");
    if (const auto* fence = std::get_if<Fence>(&state_)) {
        if (fence->points.empty()) return point_prompt("Specify first fence point");
        Prompt p = point_prompt("Specify next fence point").with_keywords({"Undo"});
        p.base = fence->points.back();
        return p;
    }
    if (const auto* crossing = std::get_if<Crossing>(&state_)) {
        return point_prompt(crossing->first ? "Specify opposite corner" : "Specify first corner");
    }
    if (std::holds_alternative<Mode>(state_)) {
        return option_prompt(extend_ ? "Enter an extend mode option" : "Enter a trim mode option",
                             {"Quick", "Standard"}, quick_mode(session) ? "Quick" : "Standard");
    }
    if (std::holds_alternative<Projection>(state_)) {
        const std::string_view p = projection_name(session);
        return option_prompt("Enter a projection option", {"None", "Ucs", "View"},
                             p == "None" ? "None" : p == "View" ? "View" : "Ucs");
    }
    const bool edge_on = header_int(session, "EDGEMODE").value_or(0) != 0;
    return option_prompt("Enter an implied edge extension mode", {"Extend", "No extend"},
                         edge_on ? "Extend" : "No extend");
}

template <class F>
void TrimExtendCommand::apply(Session& session, F&& change) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) {
        session.history(CommandError::no_document().message());
        return;
    }
    doc::Shared<doc::Document> candidate = entry->model;
    std::vector<doc::Handle> edge_list = edges_.value_or(std::vector<doc::Handle>{});
    EdgeSet set;
    if (edges_) set.handles = std::span<const doc::Handle>(edge_list);
    set.extend = edges_extended(session);
    const auto result = change(set, quick_mode(session));
    entry = session.current_document();
    if (entry != nullptr && entry->model != candidate) snapshots_.push_back(std::move(candidate));
    if (!result) session.history(result.error().message());
}

StepResult TrimExtendCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    if (std::holds_alternative<Main>(state_)) return step_main(session, input);
    if (std::holds_alternative<SelectEdges>(state_) || std::holds_alternative<Erase>(state_))
        return step_gather(session, input);
    if (std::holds_alternative<Fence>(state_) || std::holds_alternative<Crossing>(state_))
        return step_fence_or_crossing(session, input);
    return step_option(session, input);
}

StepResult TrimExtendCommand::step_main(Session& session, const Input& input) {
    if (const std::optional<doc::Vec2> point = input.given_point()) {
        auto picked = session.pick_near(session.target_space(), *point, pick_tolerance(session));
        if (!picked) return std::unexpected(picked.error());
        if (!*picked) {
            state_ = Crossing{*point};
            return StepOutcome::Continue;
        }
        const doc::Handle handle = **picked;
        apply(session, [&](const EdgeSet& set, bool quick) {
            return apply_at_pick(session, handle, *point, extend_, set, quick);
        });
        return StepOutcome::Continue;
    }
    if (is_enter(input)) return StepOutcome::Done;
    const std::string* text = input.typed_text();
    if (text == nullptr) return StepOutcome::Continue;
    const std::string& word = *text;
    if (word == "cuTting edges" || word == "Boundary edges") {
        begin_edge_selection(session);
    } else if (word == "Fence") {
        state_ = Fence{};
    } else if (word == "Crossing") {
        state_ = Crossing{};
    } else if (word == "eRase" && !extend_) {
        session.set_selection({});
        state_ = Erase{};
    } else if (word == "mOde") {
        state_ = Mode{};
    } else if (word == "Project") {
        state_ = Projection{};
    } else if (word == "Edge") {
        state_ = EdgeMode{};
    } else if (word == "Undo") {
        return undo(session);
    }
    return StepOutcome::Continue;
}

StepResult TrimExtendCommand::step_gather(Session& session, const Input& input) {
    std::vector<doc::Handle>& gathered = std::holds_alternative<SelectEdges>(state_)
                                             ? std::get<SelectEdges>(state_).gathered
                                             : std::get<Erase>(state_).gathered;
    if (const auto* picked = std::get_if<Input::Handles>(&input.value)) {
        for (const doc::Handle h : picked->handles) {
            if (std::ranges::find(gathered, h) == gathered.end()) gathered.push_back(h);
        }
        session.set_selection(gathered);
        return StepOutcome::Continue;
    }
    if (!is_enter(input)) return StepOutcome::Continue;
    session.set_selection({});
    if (std::holds_alternative<SelectEdges>(state_)) {
        if (gathered.empty()) {
            edges_.reset();
        } else {
            edges_ = std::move(gathered);
        }
        state_ = Main{};
        return StepOutcome::Continue;
    }
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const std::vector<doc::Handle> to_erase = std::move(gathered);
    state_ = Main{};
    // The candidate still refers to the model, so taking it for writing
    // always copies it: erasing always leaves a step to undo.
    doc::Shared<doc::Document> candidate = entry->model;
    doc::Document& document = doc::make_mut(entry->model);
    for (const doc::Handle h : to_erase) {
        const doc::Entity* e = find_anywhere(document, h);
        if (e == nullptr) continue;
        const doc::Layer* layer = document.layer(e->common.layer);
        if (layer != nullptr && layer->locked) continue;
        if (const std::optional<modify::Holder> holder = modify::holder_of(document, h))
            modify::remove_from_holder(document, *holder, h);
    }
    snapshots_.push_back(std::move(candidate));
    return StepOutcome::Continue;
}

StepResult TrimExtendCommand::step_fence_or_crossing(Session& session, const Input& input) {
    const std::optional<doc::Vec2> point = input.given_point();
    if (auto* fence = std::get_if<Fence>(&state_)) {
        if (point) {
            fence->points.push_back(*point);
        } else if (const std::string* text = input.typed_text(); text != nullptr && *text == "Undo") {
            if (!fence->points.empty()) fence->points.pop_back();
        } else if (is_enter(input)) {
            const std::vector<doc::Vec2> points = std::move(fence->points);
            state_ = Main{};
            if (points.size() >= 2) {
                apply(session, [&](const EdgeSet& set, bool quick) {
                    return fence_picks(session, points, extend_, set, quick);
                });
            }
        }
        return StepOutcome::Continue;
    }
    auto& crossing = std::get<Crossing>(state_);
    if (point) {
        if (!crossing.first) {
            crossing.first = *point;
            return StepOutcome::Continue;
        }
        const doc::Vec2 first = *crossing.first;
        state_ = Main{};
        apply(session, [&](const EdgeSet& set, bool quick) {
            return crossing_picks(session, first, *point, extend_, set, quick);
        });
    } else if (is_enter(input)) {
        state_ = Main{};
    }
    return StepOutcome::Continue;
}

StepResult TrimExtendCommand::step_option(Session& session, const Input& input) {
    char answer = 0;  // 0: Enter
    if (const std::string* text = input.typed_text()) {
        const std::string trimmed = doc::text::ascii_lower(doc::text::trim(*text));
        if (!trimmed.empty()) answer = trimmed.front();
    } else if (!is_enter(input)) {
        return StepOutcome::Continue;
    }
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const auto choose = [&](std::string_view name, std::int64_t current,
                            std::initializer_list<std::pair<char, std::int64_t>> options)
        -> std::expected<std::int64_t, CommandError> {
        if (answer == 0) return entry->model->header.get_i64(name, current);
        for (const auto& [letter, value] : options) {
            if (letter == answer) return value;
        }
        return std::unexpected(CommandError::plain("Invalid option keyword."));
    };
    if (std::holds_alternative<Mode>(state_)) {
        auto value = choose("TRIMEXTENDMODE", 1, {{'q', 1}, {'s', 0}});
        if (!value) return std::unexpected(value.error());
        doc::make_mut(entry->model).header.set("TRIMEXTENDMODE", doc::HeaderValue::Int{*value});
        if (*value != 0) {
            edges_.reset();
            state_ = Main{};
        } else {
            begin_edge_selection(session);
        }
        return StepOutcome::Continue;
    }
    const bool projection = std::holds_alternative<Projection>(state_);
    auto value = projection ? choose("PROJMODE", 1, {{'n', 0}, {'u', 1}, {'v', 2}})
                            : choose("EDGEMODE", 0, {{'e', 1}, {'n', 0}});
    if (!value) return std::unexpected(value.error());
    doc::make_mut(entry->model).header.set(projection ? "PROJMODE" : "EDGEMODE", doc::HeaderValue::Int{*value});
    state_ = Main{};
    return StepOutcome::Continue;
}

StepResult TrimExtendCommand::undo(Session& session) {
    if (snapshots_.empty()) {
        session.message("Nothing to undo.");
        return StepOutcome::Continue;
    }
    doc::Shared<doc::Document> snapshot = std::move(snapshots_.back());
    snapshots_.pop_back();
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    // The objects go back; settings changed since stay as they are now.
    doc::Header header = entry->model->header;
    entry->model = std::move(snapshot);
    doc::make_mut(entry->model).header = std::move(header);
    return StepOutcome::Continue;
}

std::vector<doc::EntityKind> TrimExtendCommand::preview(const Session& /*session*/, doc::Vec2 cursor) const {
    std::vector<doc::EntityKind> out;
    if (const auto* fence = std::get_if<Fence>(&state_); fence != nullptr && !fence->points.empty()) {
        for (std::size_t i = 0; i + 1 < fence->points.size(); ++i)
            out.emplace_back(flat_line(fence->points[i], fence->points[i + 1]));
        out.emplace_back(flat_line(fence->points.back(), cursor));
    } else if (const auto* crossing = std::get_if<Crossing>(&state_); crossing != nullptr && crossing->first) {
        const doc::Vec2 a = *crossing->first;
        doc::LwPolyline box;
        box.closed = true;
        for (const doc::Vec2 p : {a, doc::Vec2{cursor.x, a.y}, cursor, doc::Vec2{a.x, cursor.y}})
            box.vertices.push_back({p, 0.0, 0.0, 0.0});
        out.emplace_back(std::move(box));
    }
    return out;
}

}  // namespace plandrix::engine::cmd::trimextend
