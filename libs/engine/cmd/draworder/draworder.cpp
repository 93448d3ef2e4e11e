#include "engine/cmd/draworder/draworder.hpp"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "doc/entity_kinds.hpp"
#include "doc/text.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine::cmd::draworder {

namespace {

constexpr std::string_view kInvalidKeyword = "Invalid option keyword.";

CommandError invalid(std::string_view command, std::string message) {
    return CommandError::invalid_params(std::string(command), std::move(message));
}

// The space a draw-order command works in: model space while a floating
// viewport is active, else the current space.
doc::Space working_space(const DocumentEntry& entry) {
    if (active_viewport(entry) != nullptr) return doc::Space::model();
    return entry.current_space;
}

struct Placed {
    doc::Handle handle;
    std::size_t place = 0;
};

// The handles of the space's entities whose kind passes the filter, in
// draw order.
template <class Keep>
std::expected<std::vector<doc::Handle>, CommandError> kinds_in_space(Session& session, Keep keep) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    std::vector<doc::Handle> out;
    if (const doc::Store* store = entry->model->store(working_space(*entry))) {
        for (const doc::Entity& e : store->iter())
            if (keep(e.kind)) out.push_back(e.handle);
    }
    return out;
}

// A trimmed, lower-cased text value, or the value as compact JSON for the
// message when it is no text or not one of the words.
template <class Word>
std::expected<Word, CommandError> word_param(std::string_view command, const nlohmann::json& params,
                                             const char* key, Word fallback,
                                             std::initializer_list<std::pair<std::string_view, Word>> words,
                                             std::string_view listed) {
    if (!params.is_object() || !params.contains(key) || params[key].is_null()) return fallback;
    const nlohmann::json& value = params[key];
    if (value.is_string()) {
        const std::string folded = doc::text::ascii_lower(doc::text::trim(value.get_ref<const std::string&>()));
        for (const auto& [text, word] : words)
            if (folded == text) return word;
    }
    return std::unexpected(invalid(command, fmt::format("`{}` must be {}, got {}", key, listed, value.dump())));
}

std::expected<nlohmann::json, CommandError> moved_json(std::expected<std::size_t, CommandError> moved) {
    if (!moved) return std::unexpected(moved.error());
    return nlohmann::json{{"moved", *moved}};
}

std::expected<nlohmann::json, CommandError> relative(Session& session, const nlohmann::json& params,
                                                     std::string_view command, DrawOrder order) {
    auto targets = handles_param(session, params);
    if (!targets) return std::unexpected(targets.error());
    auto references = reference_param(command, params);
    if (!references) return std::unexpected(references.error());
    return moved_json(apply(session, *targets, order, *references));
}

bool is_text(const doc::EntityKind& k) {
    return doc::holds_alternative<doc::Text>(k) || doc::holds_alternative<doc::MText>(k);
}
bool is_dimension(const doc::EntityKind& k) { return doc::holds_alternative<doc::Dimension>(k); }
bool is_leader(const doc::EntityKind& k) {
    return doc::holds_alternative<doc::Leader>(k) || doc::holds_alternative<doc::MLeader>(k);
}

}  // namespace

std::expected<std::size_t, CommandError> apply(Session& session, std::span<const doc::Handle> targets, DrawOrder order,
                                               std::span<const doc::Handle> references) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Space space = working_space(*entry);
    const doc::Store* reading = entry->model->store(space);
    if (reading == nullptr) return 0;

    std::unordered_map<doc::Handle, std::size_t> places;
    std::size_t n = 0;
    for (const doc::Entity& e : reading->iter()) places.emplace(e.handle, n++);
    const auto placed = [&](std::span<const doc::Handle> handles, const std::vector<Placed>* exclude) {
        std::vector<Placed> out;
        for (const doc::Handle h : handles) {
            const auto it = places.find(h);
            if (it == places.end()) continue;
            const auto same = [&](const Placed& p) { return p.handle == h; };
            if (std::any_of(out.begin(), out.end(), same)) continue;
            if (exclude && std::any_of(exclude->begin(), exclude->end(), same)) continue;
            out.push_back({h, it->second});
        }
        std::sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.place < b.place; });
        return out;
    };
    const std::vector<Placed> moving = placed(targets, nullptr);
    const std::vector<Placed> refs = placed(references, &moving);
    if ((order == DrawOrder::Above || order == DrawOrder::Under) && refs.empty())
        return std::unexpected(CommandError::plain("no reference objects"));
    if (moving.empty()) return 0;

    doc::Store& store = *doc::make_mut(entry->model).store(space);
    switch (order) {
        case DrawOrder::Front:
            for (const Placed& p : moving) store.bring_to_front(p.handle);
            break;
        case DrawOrder::Back:
            for (auto it = moving.rbegin(); it != moving.rend(); ++it) store.send_to_back(it->handle);
            break;
        case DrawOrder::Above: {
            doc::Handle anchor = refs.back().handle;
            for (const Placed& p : moving) {
                store.move_relative(p.handle, anchor, true);
                anchor = p.handle;
            }
            break;
        }
        case DrawOrder::Under:
            for (const Placed& p : moving) store.move_relative(p.handle, refs.front().handle, false);
            break;
    }
    return moving.size();
}

std::expected<std::vector<doc::Handle>, CommandError> reference_param(std::string_view command,
                                                                      const nlohmann::json& params) {
    if (!params.is_object() || !params.contains("reference") || params["reference"].is_null())
        return std::unexpected(invalid(command, "`reference` (object handles) is required"));
    return handle_list_param(params["reference"]);
}

std::expected<nlohmann::json, CommandError> annotations_to_front(Session& session, AnnotationKinds kinds) {
    auto handles = kinds_in_space(session, [&](const doc::EntityKind& k) {
        switch (kinds) {
            case AnnotationKinds::Text: return is_text(k);
            case AnnotationKinds::Dimensions: return is_dimension(k);
            case AnnotationKinds::Leaders: return is_leader(k);
            case AnnotationKinds::All: break;
        }
        return is_text(k) || is_dimension(k) || is_leader(k);
    });
    if (!handles) return std::unexpected(handles.error());
    auto moved = apply(session, *handles, DrawOrder::Front, {});
    if (!moved) return std::unexpected(moved.error());
    return nlohmann::json{{"moved", *moved}, {"message", fmt::format("{} object(s) brought to front.", *moved)}};
}

std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params) {
    auto order = word_param<DrawOrder>("draworder", params, "order", DrawOrder::Back,
                                       {{"front", DrawOrder::Front},
                                        {"back", DrawOrder::Back},
                                        {"above", DrawOrder::Above},
                                        {"under", DrawOrder::Under}},
                                       "\"front\", \"back\", \"above\" or \"under\"");
    if (!order) return std::unexpected(order.error());
    if (*order == DrawOrder::Above || *order == DrawOrder::Under) return relative(session, params, "draworder", *order);
    auto targets = handles_param(session, params);
    if (!targets) return std::unexpected(targets.error());
    return moved_json(apply(session, *targets, *order, {}));
}

std::expected<nlohmann::json, CommandError> front(Session& session, const nlohmann::json& params) {
    auto targets = handles_param(session, params);
    if (!targets) return std::unexpected(targets.error());
    if (auto moved = apply(session, *targets, DrawOrder::Front, {}); !moved) return std::unexpected(moved.error());
    return nlohmann::json(nullptr);
}

std::expected<nlohmann::json, CommandError> back(Session& session, const nlohmann::json& params) {
    auto targets = handles_param(session, params);
    if (!targets) return std::unexpected(targets.error());
    if (auto moved = apply(session, *targets, DrawOrder::Back, {}); !moved) return std::unexpected(moved.error());
    return nlohmann::json(nullptr);
}

std::expected<nlohmann::json, CommandError> above(Session& session, const nlohmann::json& params) {
    return relative(session, params, "draworder.above", DrawOrder::Above);
}

std::expected<nlohmann::json, CommandError> under(Session& session, const nlohmann::json& params) {
    return relative(session, params, "draworder.under", DrawOrder::Under);
}

std::expected<nlohmann::json, CommandError> texttofront(Session& session, const nlohmann::json& params) {
    auto kinds = word_param<AnnotationKinds>("texttofront", params, "objects", AnnotationKinds::All,
                                             {{"text", AnnotationKinds::Text},
                                              {"dimensions", AnnotationKinds::Dimensions},
                                              {"leaders", AnnotationKinds::Leaders},
                                              {"all", AnnotationKinds::All}},
                                             "\"text\", \"dimensions\", \"leaders\" or \"all\"");
    if (!kinds) return std::unexpected(kinds.error());
    return annotations_to_front(session, *kinds);
}

std::expected<nlohmann::json, CommandError> hatchtoback(Session& session, const nlohmann::json&) {
    auto handles = kinds_in_space(session, [](const doc::EntityKind& k) { return doc::holds_alternative<doc::Hatch>(k); });
    if (!handles) return std::unexpected(handles.error());
    auto moved = apply(session, *handles, DrawOrder::Back, {});
    if (!moved) return std::unexpected(moved.error());
    return nlohmann::json{{"moved", *moved}, {"message", fmt::format("{} hatch object(s) sent to back.", *moved)}};
}

// --- Typed forms -----------------------------------------------------------------

Prompt DrawOrderCommand::prompt(const Session&) const {
    if (phase_ == Phase::Order) {
        PromptAccept accept;
        accept.text = true;
        accept.enter = true;
        return Prompt("Enter object ordering option", accept)
            .with_keywords({"Above objects", "Under objects", "Front", "Back"})
            .with_default("Back");
    }
    if (phase_ == Phase::Reference && !machine_.remove_mode) return machine_.prompt("Select reference objects");
    return machine_.prompt();
}

StepResult DrawOrderCommand::start(Session& session) {
    machine_ = SelectObjects::make(session);
    if (machine_.complete) return objects_chosen(session, machine_.selection_set);
    return StepOutcome::Continue;
}

StepResult DrawOrderCommand::objects_chosen(Session& session, std::vector<doc::Handle> handles) {
    targets_ = std::move(handles);
    session.set_selection({});
    if (preset_) return choose(session, *preset_);
    phase_ = Phase::Order;
    return StepOutcome::Continue;
}

StepResult DrawOrderCommand::choose(Session& session, DrawOrder order) {
    order_ = order;
    if (order == DrawOrder::Front || order == DrawOrder::Back) return finish(session, {});
    machine_ = SelectObjects{};
    phase_ = Phase::Reference;
    return StepOutcome::Continue;
}

StepResult DrawOrderCommand::finish(Session& session, std::span<const doc::Handle> references) {
    if (auto moved = apply(session, targets_, order_, references); !moved) session.history(moved.error().message());
    session.set_selection({});
    return StepOutcome::Done;
}

StepResult DrawOrderCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    if (phase_ == Phase::Order) {
        if (std::holds_alternative<Input::Enter>(input.value)) return choose(session, DrawOrder::Back);
        const std::string* typed = input.typed_text();
        if (typed == nullptr) return StepOutcome::Continue;
        const std::string word = doc::text::ascii_lower(doc::text::trim(*typed));
        if (word == "a" || word == "above" || word == "above objects") return choose(session, DrawOrder::Above);
        if (word == "u" || word == "under" || word == "under objects") return choose(session, DrawOrder::Under);
        if (word == "f" || word == "front") return choose(session, DrawOrder::Front);
        if (word == "b" || word == "back") return choose(session, DrawOrder::Back);
        session.history(std::string(kInvalidKeyword));
        return StepOutcome::Continue;
    }
    SelectOutcome outcome = machine_.step(session, input);
    if (auto* selected = std::get_if<SelectOutcome::Selected>(&outcome.value)) {
        if (phase_ == Phase::Objects) return objects_chosen(session, std::move(selected->handles));
        return finish(session, selected->handles);
    }
    if (std::holds_alternative<SelectOutcome::Nothing>(outcome.value)) {
        if (phase_ == Phase::Reference) session.set_selection({});
        return StepOutcome::Done;
    }
    return StepOutcome::Continue;
}

Prompt TextToFrontCommand::prompt(const Session&) const {
    PromptAccept accept;
    accept.text = true;
    accept.enter = true;
    return Prompt("Bring to front", accept).with_keywords({"Text", "Dimensions", "Leaders", "All"}).with_default("All");
}

StepResult TextToFrontCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    std::optional<AnnotationKinds> kinds;
    if (std::holds_alternative<Input::Enter>(input.value)) {
        kinds = AnnotationKinds::All;
    } else if (const std::string* typed = input.typed_text()) {
        const std::string word = doc::text::ascii_lower(doc::text::trim(*typed));
        if (word == "t" || word == "text") kinds = AnnotationKinds::Text;
        else if (word == "d" || word == "dimensions") kinds = AnnotationKinds::Dimensions;
        else if (word == "l" || word == "leaders") kinds = AnnotationKinds::Leaders;
        else if (word == "a" || word == "all") kinds = AnnotationKinds::All;
        else session.history(std::string(kInvalidKeyword));
    }
    if (!kinds) return StepOutcome::Continue;
    auto result = annotations_to_front(session, *kinds);
    if (!result) return std::unexpected(result.error());
    session.history((*result)["message"].get<std::string>());
    return StepOutcome::Done;
}

CommandList commands() {
    const auto row = [](std::string name, std::string label, std::vector<std::string> menu, std::string params_doc,
                        CommandFactory factory, CommandRun run) {
        CommandSpec spec;
        spec.name = std::move(name);
        spec.label = std::move(label);
        if (!menu.empty()) {
            menu.insert(menu.begin(), {"Tools", "Draw Order"});
            spec.menu_path = std::move(menu);
        }
        spec.params_doc = std::move(params_doc);
        spec.factory = std::move(factory);
        spec.guard = &require_document;
        spec.run = std::move(run);
        spec.records_undo = true;
        return spec;
    };
    const auto draworder_form = [](std::optional<DrawOrder> preset) -> CommandFactory {
        return [preset](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
            return std::make_unique<DrawOrderCommand>(preset);
        };
    };
    const auto select_then = [](std::string command) -> CommandFactory {
        return [command](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
            return std::make_unique<edit::SelectThenRun>(command, "DRAWORDER");
        };
    };
    const CommandFactory text_form = [](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
        return std::make_unique<TextToFrontCommand>();
    };
    const std::string moved_doc = "{} \u2192 {moved}";
    CommandList list;
    list.push_back(row("draworder", "Draw Order", {},
                       "{handles?, order?: \"front\"|\"back\"|\"above\"|\"under\" (default back), reference?: [hex] "
                       "(above/under)} \u2192 {moved}",
                       draworder_form(std::nullopt), &run));
    list.back().aliases = {"dr"};
    list.push_back(row("draworder.front", "Bring to Front", {"Bring to Front"}, "{handles?}",
                       select_then("draworder.front"), &front));
    list.push_back(row("draworder.back", "Send to Back", {"Send to Back"}, "{handles?}", select_then("draworder.back"),
                       &back));
    list.push_back(row("draworder.above", "Bring Above Objects", {"Bring Above Objects"},
                       "{handles?, reference: [hex]}", draworder_form(DrawOrder::Above), &above));
    list.push_back(row("draworder.under", "Send Under Objects", {"Send Under Objects"}, "{handles?, reference: [hex]}",
                       draworder_form(DrawOrder::Under), &under));
    list.push_back(row("texttofront", "Bring Annotations to Front", {},
                       "{objects?: \"text\"|\"dimensions\"|\"leaders\"|\"all\" (default all)} \u2192 {moved}", text_form,
                       &texttofront));
    const auto kinds_run = [](AnnotationKinds kinds) -> CommandRun {
        return [kinds](Session& session, const nlohmann::json&) { return annotations_to_front(session, kinds); };
    };
    list.push_back(row("texttofront.text", "Text Objects Only", {"Bring Annotations to Front", "Text Objects Only"},
                       moved_doc, nullptr, kinds_run(AnnotationKinds::Text)));
    list.push_back(row("texttofront.dimensions", "Dimension Objects Only",
                       {"Bring Annotations to Front", "Dimension Objects Only"}, moved_doc, nullptr,
                       kinds_run(AnnotationKinds::Dimensions)));
    list.push_back(row("texttofront.leaders", "Leaders Only", {"Bring Annotations to Front", "Leaders Only"}, moved_doc,
                       nullptr, kinds_run(AnnotationKinds::Leaders)));
    list.push_back(row("texttofront.all", "All Annotation Objects", {"Bring Annotations to Front", "All Annotation Objects"},
                       moved_doc, nullptr, kinds_run(AnnotationKinds::All)));
    list.push_back(row("hatchtoback", "Send Hatches to Back", {"Send Hatches to Back"}, moved_doc, nullptr, &hatchtoback));
    return list;
}

}  // namespace plandrix::engine::cmd::draworder
