#include "engine/session.hpp"

#include "engine/logging.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include <spdlog/spdlog.h>

#include "doc/text.hpp"
#include "engine/lisp_hooks.hpp"
#include "engine/post_command_hooks.hpp"
#include "engine/prompt_selection.hpp"
#include "engine/registry.hpp"
#include "engine/sysvars.hpp"

namespace plandrix::engine {

namespace {

constexpr std::size_t kHistoryLimit = 5000;
constexpr std::size_t kHistoryTrim = 1000;

// The logger of the engine's history lines.
spdlog::logger& engine_logger() {
    static const std::shared_ptr<spdlog::logger> logger = named_logger("plandrix_engine");
    return *logger;
}

std::string upper(std::string_view s) { return doc::text::ascii_upper(s); }

// The name without its leading run of the characters in `set`.
std::string_view strip_leading(std::string_view s, std::string_view set) {
    const std::size_t i = s.find_first_not_of(set);
    return i == std::string_view::npos ? std::string_view{} : s.substr(i);
}

bool is_object_selection(const Prompt& p) { return p.accept.select; }

}  // namespace

Session::Session() = default;
Session::~Session() = default;
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;

// --- Documents --------------------------------------------------------------

DocumentEntry* Session::current_document() { return current < documents.size() ? &documents[current] : nullptr; }

const DocumentEntry* Session::current_document() const {
    return current < documents.size() ? &documents[current] : nullptr;
}

DocumentEntry* Session::document_by_identity(std::uint64_t identity) {
    for (DocumentEntry& e : documents) {
        if (e.identity == identity) return &e;
    }
    return nullptr;
}

// --- History and prompt line ------------------------------------------------

void Session::history(std::string line) {
    spdlog::logger& log = engine_logger();
    if (log.should_log(spdlog::level::debug)) log.debug("{}", line);
    const bool full = history_lines.size() >= kHistoryLimit;
    history_lines.push_back(std::move(line));
    if (full) history_lines.erase(history_lines.begin(), history_lines.begin() + kHistoryTrim);
}

void Session::message(std::string_view line) { history(std::string(line)); }

std::string Session::ui_state() const {
    if (auto lisp = lisp_input_prompt(*this)) return lisp->line_text();
    if (!active) return "Command:";
    std::string line = parked ? ">>" : "";
    line += upper(active->name);
    line += ' ';
    line += active->command->prompt(*this).line_text();
    return line;
}

// --- Selection --------------------------------------------------------------

std::vector<doc::Handle> Session::selection() const {
    const DocumentEntry* doc = current_document();
    return doc ? doc->selection : std::vector<doc::Handle>{};
}

void Session::set_selection(std::vector<doc::Handle> handles) {
    DocumentEntry* doc = current_document();
    if (doc == nullptr) return;
    std::vector<doc::Handle> unique;
    unique.reserve(handles.size());
    for (doc::Handle h : handles) {
        if (std::find(unique.begin(), unique.end(), h) == unique.end()) unique.push_back(h);
    }
    doc->selection = std::move(unique);
}

// --- Starting commands ------------------------------------------------------

std::expected<void, CommandError> Session::start_command(std::string_view typed) {
    pending_pick.reset();
    pending_pick_point.reset();
    last_relative_polar.reset();

    std::string_view rest = doc::text::trim(typed);
    const bool transparent_request = !rest.empty() && rest.front() == '\'';
    if (transparent_request) rest.remove_prefix(1);
    const std::string typed_name(rest);
    const std::string name_b = doc::text::ascii_lower(strip_leading(rest, "_."));
    const std::string name_a = doc::text::ascii_lower(strip_leading(rest, "-_."));

    const CommandSpec* entry = find_command(resolve_command(name_b));
    if (entry == nullptr) entry = find_command(resolve_command(name_a));

    if (entry != nullptr) {
        bool transparent = false;
        if (transparent_request && entry->transparent && active) {
            if (!entry->factory) {
                history(">>" + entry->label);
                auto run = run_command_json(entry->name, nlohmann::json());
                if (!run) return std::unexpected(std::move(run.error()));
                return {};
            }
            if (parked) {
                history("A transparent command is already in progress.");
                return {};
            }
            transparent = true;
        }
        if (!transparent && (entry->name == "u" || entry->name == "undo")) {
            const std::optional<Prompt> p = prompt();
            if (p && std::find(p->keywords.begin(), p->keywords.end(), "Undo") != p->keywords.end()) {
                history("Command: " + upper(entry->name));
                return handle_input(Input::Keyword{"Undo"});
            }
        }
        if (!transparent && active) cancel();
        return start_entry(*entry, transparent);
    }

    const DocumentEntry* doc = current_document();
    if (!transparent_request && !lisp_running && doc != nullptr && lisp_environments.contains(doc->identity)) {
        const std::string lisp_name = upper(name_a);
        if (lisp_has_command_function(*this, lisp_name)) {
            if (active) cancel();
            last_command = name_a;
            history("Command: " + lisp_name);
            return lisp_run_command_function(*this, lisp_name);
        }
    }

    if (!rest.empty() && rest.front() != '-' && rest.front() != '.' && rest.front() != '_') {
        const std::string variable = upper(name_a);
        if (!variable.empty() && sysvars::get_var(*this, variable)) {
            auto started = start_command(transparent_request ? "'setvar" : "setvar");
            if (!started) return started;
            return handle_input(Input::Text{variable});
        }
    }

    return std::unexpected(CommandError::unknown_command(typed_name));
}

std::expected<void, CommandError> Session::start_entry(const CommandSpec& entry, bool transparent) {
    if (entry.guard) {
        if (auto why = entry.guard(*this)) return std::unexpected(CommandError::not_available(entry.name, *why));
    }
    if (auto why = not_in_block_editor(*this, entry.name)) {
        return std::unexpected(CommandError::not_available(entry.name, *why));
    }

    if (transparent) {
        history(">>" + upper(entry.name));
    } else {
        last_command = entry.name;
        history("Command: " + upper(entry.name));
    }

    if (!entry.factory) {
        auto run = run_command_json(entry.name, nlohmann::json());
        if (!run) return std::unexpected(std::move(run.error()));
        if (run->is_string()) {
            history(run->get<std::string>());
        } else if (run->is_object()) {
            auto it = run->find("message");
            if (it != run->end() && it->is_string()) {
                std::string_view text = it->get_ref<const std::string&>();
                while (!text.empty()) {
                    const std::size_t nl = text.find('\n');
                    std::string_view line = text.substr(0, nl);
                    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
                    history(std::string(line));
                    if (nl == std::string_view::npos) break;
                    text.remove_prefix(nl + 1);
                }
            }
        }
        return {};
    }

    // A factory is command code like any step: a fault in it must not escape
    // the session. Nothing is active yet, so nothing needs restoring.
    std::expected<std::unique_ptr<InteractiveCommand>, CommandError> made =
        std::unexpected(CommandError::no_document());
    try {
        made = entry.factory(*this);
    } catch (...) {
        return std::unexpected(CommandError::internal(entry.name, fault_payload_text(std::current_exception())));
    }
    if (!made) return std::unexpected(std::move(made.error()));
    auto guarded = std::make_unique<FaultGuard>(std::move(*made));

    const DocumentEntry* doc = current_document();
    if (doc == nullptr) return std::unexpected(CommandError::no_document());

    ActiveCommand command{entry.name, doc->selection, std::move(guarded), doc->model, doc->identity};
    if (transparent) parked = std::move(active);
    active = std::move(command);
    window_corner_state = WindowCornerState::None;
    return feed_command(std::nullopt);
}

// --- Input ------------------------------------------------------------------

std::expected<void, CommandError> Session::handle_input(Input input) {
    // 1. A LISP input request takes every input first.
    if (lisp_run && lisp_run->wants_input()) {
        if (!std::holds_alternative<Input::Cancel>(input.value)) {
            LispRequestAnswer answer = lisp_answer_request(*this, input);
            if (auto* m = std::get_if<LispRequestAnswer::Message>(&answer.value)) {
                history(std::move(m->text));
            } else if (auto* again = std::get_if<LispRequestAnswer::AskAgain>(&answer.value)) {
                if (lisp_run) lisp_run->request = std::move(again->request);
            }
        } else {
            history("*Cancel*");
            if (lisp_run) lisp_end_run(*this, "Function cancelled");
        }
        return {};
    }

    std::expected<void, CommandError> result;
    bool redispatched = false;

    if (!active) {
        // 2. Enter at "Command:" repeats the last command.
        if (std::holds_alternative<Input::Enter>(input.value) && last_command) {
            const std::string name = *last_command;
            result = start_command(name);
        }
    } else if (!point_modifiers.empty()) {
        // 3. Pending point modifiers take points.
        result = route_modifiers(std::move(input), redispatched);
    } else {
        // 4. A snapped point is a plain point unless the prompt wants the
        // snap's details.
        if (auto* snapped = std::get_if<Input::SnappedPoint>(&input.value)) {
            const std::optional<Prompt> p = prompt();
            if (!p || !p->deferred_snaps) input = Input::Point{snapped->snap.point};
        }
        // 5. Object selection may consume the input or turn it into picks.
        std::optional<Input> routed = std::move(input);
        if (is_object_selection(active->command->prompt(*this))) {
            auto selected = route_selection_input(*this, std::move(*routed));
            if (!selected) return std::unexpected(std::move(selected.error()));
            routed = std::move(*selected);
        }
        if (routed) {
            const bool picked = [&] {
                const auto* h = std::get_if<Input::Handles>(&routed->value);
                return h != nullptr && !h->handles.empty();
            }();
            // 6. The command.
            result = feed_command(std::move(*routed));
            // 7. A single selection ends after one pick.
            if (result && single_selection && picked) {
                single_selection = false;
                if (active && is_object_selection(active->command->prompt(*this))) result = feed_command(Input::Enter{});
            }
        }
    }

    // 8. A LISP program that paused inside a command for one input goes on.
    if (!redispatched && lisp_run && lisp_run->waiting == LispRun::Waiting::CommandInput) {
        lisp_run->waiting = LispRun::Waiting::Nothing;
        lisp_resume_with_nil(*this);
    }
    return result;
}

std::expected<void, CommandError> Session::route_modifiers(Input input, bool& redispatched) {
    const PointModifier& top = point_modifiers.back();
    const bool is_point = std::holds_alternative<Input::Point>(input.value) ||
                          std::holds_alternative<Input::SnappedPoint>(input.value);
    if (std::holds_alternative<PointModifier::AngleOverride>(top.value) && !is_point) {
        point_modifiers.pop_back();
        redispatched = true;
        return handle_input(std::move(input));
    }
    if (const auto* p = std::get_if<Input::Point>(&input.value)) return input_point(p->point);
    if (const auto* s = std::get_if<Input::SnappedPoint>(&input.value)) {
        if (point_modifiers.size() == 1 && std::holds_alternative<PointModifier::SnapOverride>(top.value)) {
            point_modifiers.clear();
            redispatched = true;
            return handle_input(std::move(input));
        }
        return input_point(s->snap.point);
    }
    if (std::holds_alternative<Input::Enter>(input.value)) {
        if (const auto* t = std::get_if<PointModifier::Tracking>(&top.value); t && t->last) {
            const doc::Vec2 last = *t->last;
            point_modifiers.pop_back();
            return input_point(last);
        }
        point_modifiers.clear();
        return {};
    }
    if (std::holds_alternative<Input::Cancel>(input.value)) {
        point_modifiers.clear();
        redispatched = true;
        return handle_input(Input::Cancel{});
    }
    history("Invalid point.");
    return {};
}

std::expected<void, CommandError> Session::feed_command(std::optional<Input> input) {
    std::optional<Prompt> point_prompt;
    if (input && std::holds_alternative<Input::Point>(input->value)) point_prompt = prompt();
    if (!active) return {};
    ActiveCommand command = std::move(*active);
    active.reset();

    StepResult result = StepOutcome::Continue;
    try {
        if (!input) {
            point_modifiers.clear();
            result = command.command->start(*this);
        } else if (std::holds_alternative<Input::Cancel>(input->value)) {
            command.command->cancel(*this);
            result = StepOutcome::Cancelled;
        } else {
            if (const auto* p = std::get_if<Input::Point>(&input->value)) {
                lastpoint = p->point;
                if (point_prompt && point_prompt->base) {
                    const doc::Vec2 base = *point_prompt->base;
                    if (base.is_finite() && p->point.is_finite() && (p->point - base).length() > 1e-12) {
                        last_segment = std::pair{base, p->point};
                    }
                }
                tracking.drop_temporary();
            }
            result = command.command->step(*this, *input);
        }
    } catch (...) {
        // The guard catches the command's faults; this catches its own.
        result = std::unexpected(CommandError::internal(command.name, fault_fallback_text()));
    }

    // The command's own document, wherever the current index points now.
    DocumentEntry* doc = document_by_identity(command.document_identity);
    if (doc != nullptr && doc->model != command.model_before) ++doc->revision;

    if (!result) {
        CommandError& error = result.error();
        if (const auto* internal = std::get_if<CommandError::Internal>(&error.kind())) {
            if (doc != nullptr) doc->model = command.model_before;
            history("Internal error in " + internal->name + ": " + internal->message);
            resume_outer_command();
            return std::unexpected(std::move(error));
        }
        history(error.message());
        active = std::move(command);
        return {};
    }
    switch (*result) {
        case StepOutcome::Continue:
            active = std::move(command);
            return {};
        case StepOutcome::Cancelled:
            history("*Cancel*");
            [[fallthrough]];
        case StepOutcome::Done:
            finish_command(std::move(command));
            resume_outer_command();
            return {};
    }
    return {};
}

// --- Ending commands --------------------------------------------------------

void Session::finish_command(ActiveCommand ended) {
    selection_subprompt.reset();
    single_selection = false;

    const CommandSpec* entry = find_command(ended.name);
    if (entry != nullptr && entry->records_undo) {
        auto checked = check_result_coordinates(*this, FindDocument::ByIdentity, ended.document_identity,
                                                ended.model_before, ended.selection_before, ended.name);
        if (!checked) history(checked.error().message());
    }

    auto changed = [&] {
        const DocumentEntry* doc = document_by_identity(ended.document_identity);
        return doc != nullptr && doc->model != ended.model_before;
    };

    entry = find_command(ended.name);
    if (entry != nullptr && !entry->records_undo && changed()) {
        window_corner_state = WindowCornerState::None;
        return;
    }
    window_corner_state = WindowCornerState::None;
    selection_subprompt.reset();
    std::string label = entry != nullptr ? entry->label : std::string("Command");

    if (auto msg = refedit_working_set_check(*this, ended.model_before, ended.document_identity, ended.name)) {
        history(std::move(*msg));
    }
    post_command_update(&ended.model_before, std::nullopt, true);

    DocumentEntry* doc = document_by_identity(ended.document_identity);
    if (doc == nullptr || doc->model == ended.model_before) return;
    UndoStep step{std::move(label), std::move(ended.selection_before), std::move(ended.model_before)};
    if (!parked && !lisp_running) {
        doc->undo.push(std::move(step));
        ++doc->revision;
    } else {
        ++doc->revision;
        if (!parked) lisp_collect_undo_step(*this, std::move(step));
    }
}

void Session::post_command_update(const doc::Shared<doc::Document>* model_before,
                                  std::optional<std::uint64_t> identity, bool solve) {
    if (DocumentEntry* doc = current_document(); doc != nullptr && !doc->model->groups.empty()) {
        const bool changed = model_before == nullptr || doc->model != *model_before;
        if (changed && groups_need_tidy(*doc->model)) tidy_groups(doc::make_mut(doc->model));
    }
    solve_constraints_report(*this, model_before, solve);
    update_associative_hatch(*this, model_before, identity);
}

void Session::resume_outer_command() {
    if (!parked) return;
    ActiveCommand outer = std::move(*parked);
    parked.reset();
    history("Resuming " + upper(outer.name) + " command.");
    active = std::move(outer);
}

void Session::cancel() {
    point_modifiers.clear();

    if (lisp_run) {
        if (active) (void)feed_command(Input::Cancel{});
        history("*Cancel*");
        if (lisp_run) lisp_end_run(*this, "Function cancelled");
        return;
    }
    if (!active) {
        window_corner_state = WindowCornerState::None;
        set_selection({});
        return;
    }
    if (parked) {
        ActiveCommand inner = std::move(*active);
        active.reset();
        inner.command->cancel(*this);
        finish_command(std::move(inner));
        active = std::move(*parked);
        parked.reset();
    }
    (void)feed_command(Input::Cancel{});
}

// --- What the interface asks ------------------------------------------------

std::optional<Prompt> Session::prompt() const {
    if (auto lisp = lisp_input_prompt(*this)) return lisp;
    if (!active) return std::nullopt;
    Prompt p = active->command->prompt(*this);
    if (selection_subprompt && is_object_selection(p)) return engine::selection_subprompt(*selection_subprompt);
    return p;
}

std::expected<void, CommandError> Session::canvas_point(const CursorSnap& snap) {
    const bool only_snaps = std::all_of(point_modifiers.begin(), point_modifiers.end(), [](const PointModifier& m) {
        const auto* s = std::get_if<PointModifier::SnapOverride>(&m.value);
        return s != nullptr && s->modes != 0;
    });
    const std::optional<TrackingAlignment> kept = tracking_alignment;
    tracking_alignment = only_snaps ? cursor_alignment(snap) : std::nullopt;
    Input input = snap.snap.found() ? Input(Input::SnappedPoint{snap.snap}) : Input(Input::Point{snap.point});
    auto result = handle_input(std::move(input));
    tracking_alignment = kept;
    return result;
}

std::optional<std::vector<doc::Entity>> Session::cursor_feedback(doc::Vec2 point) const {
    if (!active) return std::nullopt;
    std::optional<CursorFeedback> feedback = active->command->cursor_feedback(*this, point);
    if (!feedback) return std::nullopt;
    const doc::Common props = current_properties();
    std::vector<doc::Entity> entities;
    entities.reserve(feedback->geometry.size());
    for (doc::EntityKind& kind : feedback->geometry) entities.push_back(doc::Entity{doc::Handle{}, props, std::move(kind)});
    return entities;
}

bool Session::pick_cursor_wanted() const {
    const std::optional<Prompt> p = prompt();
    if (!p) return (settings.selectionpreview & 1) != 0 && settings.pickfirst;
    if ((settings.selectionpreview & 2) == 0) return false;
    if (p->accept.select || p->pick_one) return true;
    return p->accept.point && p->message.size() >= 6 && p->message.starts_with("Select") && !p->verbatim;
}

}  // namespace plandrix::engine
