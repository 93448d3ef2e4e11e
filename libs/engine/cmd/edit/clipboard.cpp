#include "engine/cmd/edit/clipboard.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "doc/transform.hpp"
#include "engine/cmd/edit/select.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::edit {

using nlohmann::json;

namespace {

constexpr std::size_t kPreviewObjects = 500;

geom::Affine2 translation(doc::Vec2 by) {
    geom::Affine2 m;
    m.e = by.x;
    m.f = by.y;
    return m;
}

// The objects the handles name in the current document, repeats and unknown
// handles skipped.
std::vector<doc::Handle> known_handles(const Session& session, const std::vector<doc::Handle>& handles) {
    std::vector<doc::Handle> out;
    const DocumentEntry* entry = session.current_document();
    for (doc::Handle h : handles) {
        if (std::find(out.begin(), out.end(), h) != out.end()) continue;
        if (find_anywhere(*entry->model, h) != nullptr) out.push_back(h);
    }
    return out;
}

std::optional<doc::Vec2> at_param(const json& params) {
    if (!params.is_object()) return std::nullopt;
    const auto it = params.find("at");
    if (it == params.end()) return std::nullopt;
    return parse_point_value(*it);
}

json pasted_result(const std::vector<doc::Handle>& handles) { return json{{"handles", handles_json(handles)}}; }

}  // namespace

std::expected<std::size_t, CommandError> copy_objects(Session& session, const std::vector<doc::Handle>& handles,
                                                      std::optional<doc::Vec2> base) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    std::vector<doc::Entity> copies;
    geom::Extents box;
    for (doc::Handle h : known_handles(session, handles)) {
        const doc::Entity& e = *find_anywhere(*entry->model, h);
        box.add(entry->model->entity_extents(e));
        copies.push_back(e);
    }
    doc::Vec2 at{0.0, 0.0};
    if (base) {
        at = *base;
    } else if (std::isfinite(box.min.x) && std::isfinite(box.min.y)) {
        at = box.min;
    }
    const std::size_t n = copies.size();
    auto stored = session.copy_objects(std::move(copies), at);
    if (!stored) return std::unexpected(std::move(stored.error()));
    return n;
}

std::expected<CutOutcome, CommandError> cut_objects(Session& session, const std::vector<doc::Handle>& handles,
                                                    std::optional<doc::Vec2> base) {
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    std::vector<doc::Handle> editable;
    std::size_t refused = 0;
    for (doc::Handle h : known_handles(session, handles)) {
        if (entity_locked(session, h)) {
            ++refused;
        } else {
            editable.push_back(h);
        }
    }
    std::optional<std::string> note;
    if (refused == 1) note = "1 object was on a locked layer.";
    if (refused > 1) note = fmt::format("{} objects were on a locked layer.", refused);
    if (editable.empty()) return CutOutcome{0, note ? *note + " Nothing was cut." : "Nothing was cut."};
    auto copied = copy_objects(session, editable, base);
    if (!copied) return std::unexpected(std::move(copied.error()));
    auto erased = erase_entities(session, editable);
    if (!erased) return std::unexpected(std::move(erased.error()));
    session.set_selection({});
    return CutOutcome{*copied, note};
}

json cut_result(const CutOutcome& outcome) {
    json out{{"cut", outcome.count}};
    if (outcome.message) out["message"] = *outcome.message;
    return out;
}

std::expected<json, CommandError> cutclip(Session& session, const json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(std::move(handles.error()));
    auto cut = cut_objects(session, *handles, std::nullopt);
    if (!cut) return std::unexpected(std::move(cut.error()));
    return cut_result(*cut);
}

std::expected<json, CommandError> cutbase(Session& session, const json& params) {
    auto base = required_point_param("cutbase", params, "base");
    if (!base) return std::unexpected(std::move(base.error()));
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(std::move(handles.error()));
    auto cut = cut_objects(session, *handles, *base);
    if (!cut) return std::unexpected(std::move(cut.error()));
    return cut_result(*cut);
}

std::expected<json, CommandError> copyclip(Session& session, const json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(std::move(handles.error()));
    auto n = copy_objects(session, *handles, std::nullopt);
    if (!n) return std::unexpected(std::move(n.error()));
    return json{{"copied", *n}};
}

std::expected<json, CommandError> copybase(Session& session, const json& params) {
    auto base = required_point_param("copybase", params, "base");
    if (!base) return std::unexpected(std::move(base.error()));
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(std::move(handles.error()));
    auto n = copy_objects(session, *handles, *base);
    if (!n) return std::unexpected(std::move(n.error()));
    return json{{"copied", *n}};
}

std::expected<json, CommandError> pasteclip(Session& session, const json& params) {
    if (session.clipboard.objects.empty()) {
        return std::unexpected(CommandError::invalid_params("pasteclip", "the clipboard is empty"));
    }
    doc::Vec2 offset{0.0, 0.0};
    if (const auto at = at_param(params)) offset = *at - session.clipboard.base_point;
    auto pasted = session.paste_clipboard(translation(offset));
    if (!pasted) return std::unexpected(std::move(pasted.error()));
    return pasted_result(*pasted);
}

std::expected<json, CommandError> pasteorig(Session& session, const json& /*params*/) {
    auto pasted = session.paste_clipboard(geom::Affine2::identity());
    if (!pasted) return std::unexpected(std::move(pasted.error()));
    return pasted_result(*pasted);
}

std::expected<json, CommandError> pasteblock(Session& session, const json& params) {
    const doc::Vec2 at = at_param(params).value_or(session.clipboard.base_point);
    auto placed = session.paste_as_block(at);
    if (!placed) return std::unexpected(std::move(placed.error()));
    std::string block;
    if (const DocumentEntry* entry = session.current_document()) {
        if (const doc::Entity* e = find_anywhere(*entry->model, *placed)) {
            if (const auto* ins = doc::get_if<doc::Insert>(&e->kind)) block = ins->block;
        }
    }
    return json{{"handle", placed->to_hex()}, {"block", block}};
}

// --- Interactive forms --------------------------------------------------------

StepResult SelectThenRun::start(Session& session) {
    machine_ = SelectObjects::make(session);
    if (machine_.complete) return act(session, machine_.selection_set);
    return StepOutcome::Continue;
}

StepResult SelectThenRun::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    SelectOutcome outcome = machine_.step(session, input);
    if (auto* selected = std::get_if<SelectOutcome::Selected>(&outcome.value)) return act(session, selected->handles);
    if (std::holds_alternative<SelectOutcome::Nothing>(outcome.value)) return StepOutcome::Done;
    return StepOutcome::Continue;
}

StepResult SelectThenRun::act(Session& session, const std::vector<doc::Handle>& handles) {
    auto ran = run_command_on_handles(session, command_, handles);
    if (!ran) return std::unexpected(std::move(ran.error()));
    return StepOutcome::Done;
}

Prompt BaseCopyCommand::prompt(const Session& /*session*/) const {
    if (base_) return machine_.prompt();
    PromptAccept accept;
    accept.point = true;
    accept.enter = true;
    return Prompt("Specify base point", accept);
}

StepResult BaseCopyCommand::start(Session& session) {
    machine_ = SelectObjects::make(session);
    return StepOutcome::Continue;
}

StepResult BaseCopyCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    if (!base_) {
        const auto* p = std::get_if<Input::Point>(&input.value);
        if (p == nullptr) return StepOutcome::Continue;
        base_ = p->point;
        if (machine_.complete) return act(session, machine_.selection_set);
        return StepOutcome::Continue;
    }
    SelectOutcome outcome = machine_.step(session, input);
    if (auto* selected = std::get_if<SelectOutcome::Selected>(&outcome.value)) return act(session, selected->handles);
    if (std::holds_alternative<SelectOutcome::Nothing>(outcome.value)) return StepOutcome::Done;
    return StepOutcome::Continue;
}

StepResult BaseCopyCommand::act(Session& session, const std::vector<doc::Handle>& handles) {
    if (cut_) {
        auto cut = cut_objects(session, handles, base_);
        if (!cut) return std::unexpected(std::move(cut.error()));
        if (cut->message) session.history(*cut->message);
    } else {
        auto copied = copy_objects(session, handles, base_);
        if (!copied) return std::unexpected(std::move(copied.error()));
    }
    session.set_selection({});
    return StepOutcome::Done;
}

std::string_view PasteCommand::name() const {
    switch (mode_) {
        case PasteMode::Paste: return "PASTECLIP";
        case PasteMode::PasteAsBlock: return "PASTEBLOCK";
        case PasteMode::PasteOriginal: return "PASTEORIG";
    }
    return "PASTECLIP";
}

Prompt PasteCommand::prompt(const Session& /*session*/) const {
    PromptAccept accept;
    accept.point = true;
    accept.enter = true;
    return Prompt("Specify insertion point", accept);
}

StepResult PasteCommand::start(Session& session) {
    if (session.clipboard.objects.empty()) {
        session.message("Clipboard is empty.");
        return StepOutcome::Done;
    }
    if (mode_ != PasteMode::PasteOriginal) return StepOutcome::Continue;
    auto pasted = session.paste_clipboard(geom::Affine2::identity());
    if (!pasted) return std::unexpected(std::move(pasted.error()));
    return StepOutcome::Done;
}

StepResult PasteCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    if (std::holds_alternative<Input::Enter>(input.value)) return StepOutcome::Done;
    const auto* p = std::get_if<Input::Point>(&input.value);
    if (p == nullptr) return StepOutcome::Continue;
    if (mode_ == PasteMode::PasteAsBlock) {
        auto placed = session.paste_as_block(p->point);
        if (!placed) return std::unexpected(std::move(placed.error()));
    } else {
        auto pasted = session.paste_clipboard(translation(p->point - session.clipboard.base_point));
        if (!pasted) return std::unexpected(std::move(pasted.error()));
    }
    return StepOutcome::Done;
}

std::vector<doc::Entity> PasteCommand::preview_extra(const Session& session, doc::Vec2 cursor) const {
    std::vector<doc::Entity> out;
    const auto& objects = session.clipboard.objects;
    const geom::Affine2 m = translation(cursor - session.clipboard.base_point);
    const std::size_t n = std::min(objects.size(), kPreviewObjects);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        doc::Entity e = objects[i];
        doc::transform(e.kind, m);
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<CursorFeedback> PasteCommand::cursor_feedback(const Session& /*session*/, doc::Vec2 /*cursor*/) const {
    // The moved objects themselves are the preview; there is no further
    // shape to draw at the cursor.
    return std::nullopt;
}

}  // namespace plandrix::engine::cmd::edit
