#include "engine/cmd/edit/undo.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "doc/text.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::edit {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxCount = 1000;

std::string joined(const std::vector<std::string>& labels) {
    std::string out;
    for (const std::string& l : labels) {
        if (!out.empty()) out += ", ";
        out += l;
    }
    return out;
}

// "count": a non-negative integer, 0 counting as 1 and at most 1000; 1 for
// anything else.
std::size_t count_param(const json& params) {
    if (!params.is_object()) return 1;
    const auto it = params.find("count");
    if (it == params.end() || !it->is_number_integer()) return 1;
    if (it->is_number_unsigned()) return std::clamp<std::uint64_t>(it->get<std::uint64_t>(), 1, kMaxCount);
    const std::int64_t n = it->get<std::int64_t>();
    if (n < 0) return 1;
    return std::clamp<std::size_t>(static_cast<std::size_t>(n), 1, kMaxCount);
}

int undoctl(const UndoStack& u) {
    int bits = 0;
    if (u.control != UndoControl::None) bits |= 1;
    if (u.control == UndoControl::One) bits |= 2;
    if (u.auto_undo) bits |= 4;
    if (u.group) bits |= 8;
    if (u.combine) bits |= 16;
    if (u.layer) bits |= 32;
    return bits;
}

json state_result(const UndoStack& u, std::string message) {
    const auto marks = std::count_if(u.marks.begin(), u.marks.end(), [&](std::size_t m) { return m <= u.steps.size(); });
    return json{{"message", std::move(message)}, {"undoctl", undoctl(u)}, {"marks", marks}};
}

// Undoes steps until the step count reaches `target` or `limit` steps are
// undone; the labels, newest first.
std::expected<std::vector<std::string>, CommandError> undo_steps(Session& session, std::size_t limit,
                                                                 std::optional<std::size_t> target) {
    std::vector<std::string> labels;
    while (labels.size() < limit) {
        if (target) {
            const DocumentEntry* entry = session.current_document();
            if (entry == nullptr || entry->undo.steps.size() <= *target) break;
        }
        auto step = session.undo();
        if (!step) return std::unexpected(std::move(step.error()));
        if (!*step) break;
        labels.push_back(std::move(**step));
    }
    return labels;
}

std::expected<json, CommandError> undo_back(Session& session, UndoStack& u, const json& params) {
    const bool confirm = flag_param(params, "confirm").value_or(true);
    u.end_group();
    std::erase_if(u.marks, [&](std::size_t m) { return m > u.steps.size(); });
    std::size_t target = 0;
    if (!u.marks.empty()) {
        target = u.marks.back();
        u.marks.pop_back();
    } else if (!confirm) {
        return state_result(u, "Nothing undone");
    }
    auto labels = undo_steps(session, std::numeric_limits<std::size_t>::max(), target);
    if (!labels) return std::unexpected(std::move(labels.error()));
    DocumentEntry* entry = session.current_document();
    std::string message = !labels->empty() ? joined(*labels)
                          : target != 0    ? "Back at the mark"
                                           : "Everything has been undone";
    json out = state_result(entry->undo, std::move(message));
    out["undone"] = *labels;
    return out;
}

// Whether the text is an unsigned decimal whole number of at least 1.
std::optional<std::uint64_t> positive_count(std::string_view text) {
    text = doc::text::trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc{} || end != text.data() + text.size() || n == 0) return std::nullopt;
    return n;
}

const std::string* typed_text(const Input& input) {
    if (const auto* k = std::get_if<Input::Keyword>(&input.value)) return &k->text;
    if (const auto* t = std::get_if<Input::Text>(&input.value)) return &t->text;
    return nullptr;
}

}  // namespace

std::optional<bool> flag_param(const json& params, std::string_view key) {
    if (!params.is_object()) return std::nullopt;
    const auto it = params.find(std::string(key));
    if (it == params.end()) return std::nullopt;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_unsigned()) {
        const std::uint64_t v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return v != 0;
    }
    if (it->is_number_integer()) return it->get<std::int64_t>() != 0;
    if (it->is_string()) {
        const std::string t = doc::text::ascii_lower(doc::text::trim(it->get_ref<const std::string&>()));
        if (t == "1" || t == "y" || t == "on" || t == "yes" || t == "true") return true;
        if (t == "0" || t == "n" || t == "no" || t == "off" || t == "false") return false;
    }
    return std::nullopt;
}

std::expected<json, CommandError> undo(Session& session, const json& params) {
    if (session.active) session.cancel();
    std::string mode = "count";
    if (params.is_object()) {
        const auto it = params.find("mode");
        if (it != params.end() && !it->is_null()) {
            const std::string t =
                it->is_string() ? doc::text::ascii_lower(doc::text::trim(it->get_ref<const std::string&>())) : "";
            if (t == "group") {
                mode = "begin";
            } else if (t == "count" || t == "mark" || t == "back" || t == "begin" || t == "end" || t == "auto" ||
                       t == "control") {
                mode = t;
            } else {
                return std::unexpected(
                    CommandError::invalid_params("undo", "mode: count, mark, back, begin, end, auto or control"));
            }
        }
    }
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    UndoStack& u = entry->undo;

    if (u.control != UndoControl::All && (mode == "mark" || mode == "back" || mode == "begin" || mode == "end")) {
        std::string shown = mode;
        shown[0] = static_cast<char>(shown[0] - 'a' + 'A');
        return std::unexpected(CommandError::plain("UNDO " + shown + " needs UNDO Control All."));
    }
    if (mode == "mark") {
        u.add_mark();
        return state_result(u, "Mark set");
    }
    if (mode == "begin") {
        const bool was_open = u.end_group().has_value();
        u.group = u.steps.size();
        return state_result(u, was_open ? "Group ended; new group begun" : "Group begun");
    }
    if (mode == "end") {
        const bool was_open = u.end_group().has_value();
        return state_result(u, was_open ? "Group ended" : "No group to end");
    }
    if (mode == "auto") {
        const std::optional<bool> on = flag_param(params, "on");
        if (!on) return std::unexpected(CommandError::invalid_params("undo", "`on` (true/false) is required for mode auto"));
        u.auto_undo = *on;
        return state_result(u, *on ? "UNDO Auto on" : "UNDO Auto off");
    }
    if (mode == "control") {
        std::string control = "all";
        if (const auto it = params.find("control"); it != params.end() && it->is_string()) {
            control = doc::text::ascii_lower(doc::text::trim(it->get_ref<const std::string&>()));
        }
        if (control == "all") {
            u.control = UndoControl::All;
            return state_result(u, "UNDO Control All");
        }
        if (control == "none") {
            u.set_control(UndoControl::None);
            return state_result(u, "UNDO Control None: undo is off");
        }
        if (control == "one") {
            u.set_control(UndoControl::One);
            return state_result(u, "UNDO Control One: only the last step can be undone");
        }
        if (control == "combine") {
            u.combine = flag_param(params, "on").value_or(true);
            return state_result(u, "UNDO Control Combine set");
        }
        if (control == "layer") {
            u.layer = flag_param(params, "on").value_or(true);
            return state_result(u, "UNDO Control Layer set");
        }
        return std::unexpected(CommandError::invalid_params("undo", "control: all, none, one, combine or layer"));
    }
    if (mode == "back") return undo_back(session, u, params);

    if (u.control == UndoControl::None) {
        return std::unexpected(
            CommandError::plain("Undo is turned off (UNDO Control None); UNDO Control All turns it on."));
    }
    u.end_group();
    auto labels = undo_steps(session, count_param(params), std::nullopt);
    if (!labels) return std::unexpected(std::move(labels.error()));
    if (labels->empty()) return json{{"message", "Everything has been undone"}};
    return json{{"undone", *labels}, {"message", joined(*labels)}};
}

std::expected<json, CommandError> u(Session& session, const json& /*params*/) {
    return undo(session, json::object());
}

std::expected<json, CommandError> redo_steps(Session& session, std::size_t count) {
    if (session.active) session.cancel();
    std::vector<std::string> labels;
    while (labels.size() < count) {
        auto step = session.redo();
        if (!step) return std::unexpected(std::move(step.error()));
        if (!*step) break;
        labels.push_back(std::move(**step));
    }
    std::string message = labels.empty() ? "Nothing to redo" : joined(labels);
    return json{{"redo", std::move(labels)}, {"message", std::move(message)}};
}

std::expected<json, CommandError> redo(Session& session, const json& params) {
    return redo_steps(session, count_param(params));
}

std::expected<json, CommandError> mredo(Session& session, const json& params) {
    if (params.is_object()) {
        const auto it = params.find("all");
        if (it != params.end() && it->is_boolean() && it->get<bool>()) {
            const DocumentEntry* entry = session.current_document();
            if (entry == nullptr) return std::unexpected(CommandError::no_document());
            return redo_steps(session, std::max<std::size_t>(entry->undo.redo.size(), 1));
        }
    }
    return redo_steps(session, count_param(params));
}

// --- UNDO at the command line ------------------------------------------------

namespace {

UndoStack default_stack() { return UndoStack{}; }

}  // namespace

Prompt UndoCommand::prompt(const Session& session) const {
    const DocumentEntry* entry = session.current_document();
    const UndoStack fallback = default_stack();
    const UndoStack& u = entry != nullptr ? entry->undo : fallback;
    UndoPhase phase = phase_;
    if (phase == UndoPhase::Main && u.control == UndoControl::None) phase = UndoPhase::Control;
    PromptAccept text;
    text.text = true;
    text.enter = true;
    switch (phase) {
        case UndoPhase::Main: {
            PromptAccept number;
            number.number = true;
            number.enter = true;
            std::vector<std::string> keywords = {"Auto", "Control", "BEgin", "End", "Mark", "Back"};
            if (u.control == UndoControl::One) keywords = {"Control"};
            return Prompt("Enter the number of operations to undo", number).with_keywords(std::move(keywords)).with_default("1");
        }
        case UndoPhase::Auto:
            return Prompt("Enter UNDO Auto mode", text).with_keywords({"ON", "OFF"}).with_default(u.auto_undo ? "ON" : "OFF");
        case UndoPhase::Control:
            return Prompt("Enter an UNDO control option", text)
                .with_keywords({"All", "None", "One", "Combine", "Layer"})
                .with_default("All");
        case UndoPhase::Combine:
            return Prompt("Combine zooms and pans into one undo step?", text)
                .with_keywords({"Yes", "No"})
                .with_default(u.combine ? "Yes" : "No");
        case UndoPhase::Layer:
            return Prompt("Combine layer property changes into one undo step?", text)
                .with_keywords({"Yes", "No"})
                .with_default(u.layer ? "Yes" : "No");
        case UndoPhase::BackConfirm:
            return Prompt("No mark: undo everything?", text).with_keywords({"Yes", "No"}).with_default("Yes");
    }
    return Prompt("", text);
}

StepResult UndoCommand::step(Session& session, const Input& input) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    if (phase_ == UndoPhase::Main && entry->undo.control == UndoControl::None) phase_ = UndoPhase::Control;
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;

    const Prompt current = prompt(session);
    std::optional<std::string> keyword;
    const std::string* typed = typed_text(input);
    if (typed != nullptr) {
        keyword = current.match_keyword(*typed);
    } else if (std::holds_alternative<Input::Enter>(input.value)) {
        keyword = current.default_value;
    } else {
        return StepOutcome::Continue;
    }
    auto run = [&](json params) -> StepResult {
        report_command_result(session, undo(session, params));
        return StepOutcome::Done;
    };
    const bool enter = typed == nullptr;

    switch (phase_) {
        case UndoPhase::Main:
            if (enter) return run(json{{"count", 1}});
            if (!keyword) {
                const auto n = positive_count(*typed);
                if (!n) return std::unexpected(CommandError::plain("Requires a positive integer."));
                return run(json{{"count", *n}});
            }
            if (*keyword == "1") return run(json{{"count", 1}});
            if (*keyword == "Auto") phase_ = UndoPhase::Auto;
            else if (*keyword == "Control") phase_ = UndoPhase::Control;
            else if (*keyword == "Back") {
                const UndoStack& u = entry->undo;
                const bool mark = std::any_of(u.marks.begin(), u.marks.end(), [&](std::size_t m) { return m <= u.steps.size(); });
                if (!mark) phase_ = UndoPhase::BackConfirm;
                else return run(json{{"mode", "back"}});
            } else if (*keyword == "BEgin") return run(json{{"mode", "begin"}});
            else if (*keyword == "End") return run(json{{"mode", "end"}});
            else if (*keyword == "Mark") return run(json{{"mode", "mark"}});
            return StepOutcome::Continue;
        case UndoPhase::Auto:
            if (keyword == "ON" || keyword == "OFF") return run(json{{"mode", "auto"}, {"on", *keyword == "ON"}});
            return std::unexpected(CommandError::plain("Enter ON or OFF."));
        case UndoPhase::Control:
            if (keyword == "Combine") phase_ = UndoPhase::Combine;
            else if (keyword == "Layer") phase_ = UndoPhase::Layer;
            else if (keyword == "All" || keyword == "None" || keyword == "One")
                return run(json{{"mode", "control"}, {"control", doc::text::ascii_lower(*keyword)}});
            else return std::unexpected(CommandError::plain("Enter All, None, One, Combine or Layer."));
            return StepOutcome::Continue;
        case UndoPhase::Combine:
        case UndoPhase::Layer:
            if (keyword == "Yes" || keyword == "No") {
                return run(json{{"mode", "control"},
                                {"control", phase_ == UndoPhase::Combine ? "combine" : "layer"},
                                {"on", *keyword == "Yes"}});
            }
            return std::unexpected(CommandError::plain("Answer Yes or No."));
        case UndoPhase::BackConfirm:
            if (keyword == "Yes" || keyword == "No") return run(json{{"mode", "back"}, {"confirm", *keyword == "Yes"}});
            return std::unexpected(CommandError::plain("Answer Yes or No."));
    }
    return StepOutcome::Continue;
}

// --- MREDO at the command line -----------------------------------------------

Prompt MredoCommand::prompt(const Session& /*session*/) const {
    PromptAccept accept;
    accept.number = true;
    accept.enter = true;
    return Prompt("Enter number of actions", accept).with_keywords({"All", "Last"});
}

StepResult MredoCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value) || std::holds_alternative<Input::Enter>(input.value)) {
        return std::holds_alternative<Input::Cancel>(input.value) ? StepOutcome::Cancelled : StepOutcome::Done;
    }
    const std::string* typed = typed_text(input);
    if (typed == nullptr) return StepOutcome::Continue;
    json params;
    if (*typed == "All") {
        params = json{{"all", true}};
    } else if (*typed == "Last") {
        params = json{{"count", 1}};
    } else {
        const auto n = positive_count(*typed);
        if (!n) return std::unexpected(CommandError::plain("Requires a positive integer."));
        params = json{{"count", *n}};
    }
    auto result = mredo(session, params);
    if (!result) return std::unexpected(std::move(result.error()));
    if (const auto it = result->find("message"); it != result->end() && it->is_string()) {
        session.history(it->get<std::string>());
    }
    return StepOutcome::Done;
}

}  // namespace plandrix::engine::cmd::edit
