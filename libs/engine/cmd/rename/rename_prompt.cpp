#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/rename/rename.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::rename {

const std::array<RenameObjectType, 12> kRenameObjectTypes = {{
    {"Block", "block", "block"},
    {"Dimstyle", "dimstyle", "dimension style"},
    {"LAyer", "layer", "layer"},
    {"LType", "linetype", "linetype"},
    {"Material", nullptr, "material"},
    {"multileadeRstyle", "mleaderstyle", "multileader style"},
    {"Plotstyle", nullptr, "plot style"},
    {"textStyle", "style", "text style"},
    {"Tablestyle", "tablestyle", "table style"},
    {"Ucs", "ucs", "UCS"},
    {"VIew", "view", "view"},
    {"VPort", nullptr, "viewport configuration"},
}};

namespace {

template <class Record>
bool listed(const std::vector<Record>& list, std::string_view name) {
    return std::any_of(list.begin(), list.end(), [&](const Record& r) { return doc::text::iequals(r.name, name); });
}

}  // namespace

bool named_object_exists(const doc::Document& d, std::string_view table, std::string_view name) {
    if (table == "block") return d.find_block(name) != nullptr;
    if (table == "layer") return listed(d.layers, name);
    if (table == "linetype") return listed(d.linetypes, name);
    if (table == "style") return listed(d.text_styles, name);
    if (table == "dimstyle") return listed(d.dim_styles, name);
    if (table == "tablestyle") return listed(d.table_styles, name);
    if (table == "mleaderstyle") return listed(d.mleader_styles, name);
    if (table == "ucs") return listed(d.ucss, name);
    if (table == "view") return listed(d.views, name);
    return true;
}

Prompt RenameCommand::prompt(const Session& /*session*/) const {
    if (type == nullptr) {
        Prompt p("Enter object type to rename", PromptAccept{.enter = true});
        for (const RenameObjectType& t : kRenameObjectTypes) p.keywords.emplace_back(t.keyword);
        return p;
    }
    const std::string message =
        old_name ? fmt::format("Enter new {} name", type->label) : fmt::format("Enter old {} name", type->label);
    return Prompt(message, PromptAccept{.text = true, .enter = true});
}

StepResult RenameCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    if (std::holds_alternative<Input::Enter>(input.value)) return StepOutcome::Done;
    if (type == nullptr) {
        const auto* k = std::get_if<Input::Keyword>(&input.value);
        const auto* found = k == nullptr ? nullptr
                                         : std::find_if(kRenameObjectTypes.begin(), kRenameObjectTypes.end(),
                                                        [&](const RenameObjectType& t) { return k->text == t.keyword; });
        if (found == nullptr || found == kRenameObjectTypes.end()) {
            return std::unexpected(CommandError::plain("Invalid option keyword."));
        }
        type = found;
        return StepOutcome::Continue;
    }
    const auto* t = std::get_if<Input::Text>(&input.value);
    const std::string name = t == nullptr ? std::string() : std::string(doc::text::trim(t->text));
    if (name.empty()) return StepOutcome::Continue;
    if (!old_name) {
        const DocumentEntry* entry = session.current_document();
        if (type->table != nullptr && (entry == nullptr || !named_object_exists(*entry->model, type->table, name))) {
            return std::unexpected(CommandError::plain(fmt::format("No {} named \"{}\".", type->label, name)));
        }
        old_name = name;
        return StepOutcome::Continue;
    }
    if (type->table == nullptr) {
        session.history(fmt::format("Renaming a {} is not available yet.", type->label));
        return StepOutcome::Done;
    }
    auto renamed = run_rename(session, nlohmann::json{{"table", type->table}, {"from", *old_name}, {"to", name}});
    if (renamed) return StepOutcome::Done;
    // Stays at the new-name prompt, so that another name can be typed.
    if (const auto* bad = std::get_if<CommandError::InvalidParams>(&renamed.error().kind())) {
        return std::unexpected(CommandError::plain(bad->message));
    }
    return std::unexpected(CommandError::plain(renamed.error().message()));
}

CommandList commands() {
    CommandSpec row;
    row.name = "rename";
    row.label = "Rename...";
    row.menu_path = {"Format", "Rename..."};
    row.aliases = {"ren", "-rename"};
    row.params_doc = "{table: layer|linetype|style|dimstyle|block|mleaderstyle|tablestyle|view|ucs, from, to}";
    row.factory = [](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
        return std::make_unique<RenameCommand>();
    };
    row.guard = [](const Session& session) { return require_document(session); };
    row.run = &run_rename;
    row.records_undo = true;
    return {std::move(row)};
}

}  // namespace plandrix::engine::cmd::rename
