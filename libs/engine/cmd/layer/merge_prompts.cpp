#include <algorithm>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/layer/merge.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::layer {

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::string layers_text(const std::vector<std::string>& names) {
    return (names.size() == 1 ? "layer " : "layers ") + joined(names);
}

bool holds(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return doc::text::iequals(n, name); });
}

// The layers of the picked objects in model space or a layout, each once.
std::vector<std::string> layers_of_picked_objects(const Session& session, const std::vector<doc::Handle>& handles) {
    std::vector<std::string> out;
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return out;
    for (doc::Handle h : handles) {
        const doc::Entity* e = entry->model->entity(h);
        if (e != nullptr && !holds(out, e->common.layer.view())) out.emplace_back(e->common.layer.view());
    }
    return out;
}

std::vector<std::string> split_at(std::string_view text, char separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The lines of a message, a carriage return before a line feed dropped.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> out = split_at(text, '\n');
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i].ends_with('\r')) out[i].pop_back();
    }
    return out;
}

}  // namespace

Prompt LayerMergeCommand::prompt(const Session& /*session*/) const {
    switch (stage) {
    case 0: {
        Prompt p(deleting ? "Select object on layer to delete" : "Select object on layer to merge",
                 PromptAccept{.text = true, .select = true, .enter = true});
        p.pick_one = true;
        p.keywords = {"Name"};
        if (!layers.empty()) p.keywords.push_back("Undo");
        return p;
    }
    case 1: return Prompt("Enter layer name", PromptAccept{.text = true, .enter = true});
    case 2: {
        Prompt p("Select object on target layer", PromptAccept{.text = true, .select = true, .enter = true});
        p.pick_one = true;
        p.keywords = {"Name"};
        return p;
    }
    case 3: return Prompt("Enter target layer name", PromptAccept{.text = true, .enter = true});
    default: {
        Prompt p("", PromptAccept{.enter = true});
        p.keywords = {"Yes", "No"};
        p.default_value = "No";
        return p;
    }
    }
}

void LayerMergeCommand::add_layer_by_name(Session& session, std::string_view text) {
    const std::string_view name = doc::text::trim(text);
    const doc::Layer* layer = session.current_document()->model->layer(name);
    if (layer == nullptr) {
        session.message(fmt::format("Layer \"{}\" not found.", name));
        return;
    }
    if (auto refusal = layer_refusal(*session.current_document()->model, layer->name, deleting)) {
        session.message(*refusal);
        return;
    }
    if (!holds(layers, layer->name)) layers.push_back(layer->name);
    session.message(fmt::format("Selected layers: {}.", joined(layers)));
}

void LayerMergeCommand::check_merge_target(Session& session, std::string_view text) {
    const std::string_view name = doc::text::trim(text);
    const doc::Layer* layer = session.current_document()->model->layer(name);
    if (layer == nullptr) {
        session.message(fmt::format("Layer \"{}\" not found.", name));
    } else if (layer->name.find('|') != std::string::npos) {
        session.message(fmt::format("Cannot merge into xref-dependent layer \"{}\".", layer->name));
    } else if (holds(layers, layer->name)) {
        session.message(fmt::format("Cannot merge layer \"{}\" into itself.", layer->name));
    } else {
        target = layer->name;
        confirm(session);
    }
}

void LayerMergeCommand::confirm(Session& session) {
    session.message("******** WARNING ********");
    if (!deleting && target) {
        session.message(fmt::format("You are about to merge {} into layer \"{}\".", layers_text(layers), *target));
    } else {
        session.message(fmt::format("You are about to delete {} and every object on it from this drawing.",
                                    layers_text(layers)));
    }
    session.message("Do you wish to continue?");
    stage = 4;
}

StepResult LayerMergeCommand::run(Session& session) {
    const std::string command = deleting ? "laydel" : "laymrg";
    const CommandSpec* row = find_command(command);
    if (row == nullptr || !row->run) return std::unexpected(CommandError::unknown_command(command));
    const nlohmann::json params = deleting ? nlohmann::json{{"names", layers}}
                                           : nlohmann::json{{"from", layers}, {"to", target.value_or("")}};
    auto answer = row->run(session, params);
    if (!answer) return std::unexpected(std::move(answer.error()));
    if (answer->is_object() && answer->contains("message") && (*answer)["message"].is_string()) {
        for (std::string line : lines_of((*answer)["message"].get<std::string>())) session.message(line);
    }
    return StepOutcome::Done;
}

StepResult LayerMergeCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    const bool enter = std::holds_alternative<Input::Enter>(input.value);
    const auto* picked = std::get_if<Input::Handles>(&input.value);
    const auto* keyword = std::get_if<Input::Keyword>(&input.value);
    const auto* text = std::get_if<Input::Text>(&input.value);
    switch (stage) {
    case 0:
        if (keyword != nullptr && keyword->text == "Name") {
            stage = 1;
        } else if (keyword != nullptr && keyword->text == "Undo" && !layers.empty()) {
            layers.pop_back();
        } else if (picked != nullptr) {
            for (const std::string& name : layers_of_picked_objects(session, picked->handles)) add_layer_by_name(session, name);
        } else if (text != nullptr) {
            for (const std::string& name : split_at(text->text, ',')) add_layer_by_name(session, name);
        } else if (enter) {
            if (layers.empty()) return StepOutcome::Done;
            if (deleting) {
                confirm(session);
            } else {
                stage = 2;
            }
        }
        return StepOutcome::Continue;
    case 1:
        if (text != nullptr) {
            for (const std::string& name : split_at(text->text, ',')) add_layer_by_name(session, name);
        }
        if (text != nullptr || enter) stage = 0;
        return StepOutcome::Continue;
    case 2:
    case 3:
        if (keyword != nullptr && keyword->text == "Name") {
            stage = 3;
        } else if (picked != nullptr) {
            const auto on = layers_of_picked_objects(session, picked->handles);
            if (!on.empty()) check_merge_target(session, on.front());
        } else if (text != nullptr) {
            check_merge_target(session, text->text);
        } else if (enter) {
            return StepOutcome::Done;
        }
        return StepOutcome::Continue;
    default:
        if (keyword != nullptr && keyword->text == "Yes") return run(session);
        if (enter || (keyword != nullptr && keyword->text == "No")) return StepOutcome::Done;
        return StepOutcome::Continue;
    }
}

}  // namespace plandrix::engine::cmd::layer
