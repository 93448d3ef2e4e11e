#pragma once

// LAYDEL and LAYMRG with JSON parameters: deleting layers with every object
// on them, and moving the objects of layers onto another layer before
// deleting the emptied layers.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "engine/command_error.hpp"
#include "engine/interactive.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine::cmd::layer {

// {names | name: text or [texts]}: answers {deleted, erased, message}.
std::expected<nlohmann::json, CommandError> laydel_run(Session& session, const nlohmann::json& params);
// {from: text or [texts], to: text}: answers {merged, into, moved, message}.
std::expected<nlohmann::json, CommandError> laymrg_run(Session& session, const nlohmann::json& params);

// Why the layer, spelled as the table has it, cannot be deleted (or merged
// away): layer 0 and Defpoints, xref-dependent layers, and when deleting the
// current layer.
std::optional<std::string> layer_refusal(const doc::Document& d, std::string_view own, bool deleting);

// LAYDEL and LAYMRG at the command line: the layers are chosen by picking
// objects on them or by typing their names, LAYMRG then asks for the target
// layer, and after a warning and a confirmation the JSON form runs.
class LayerMergeCommand : public InteractiveCommand {
public:
    explicit LayerMergeCommand(bool deleting) : deleting(deleting) {}

    std::string_view name() const override { return deleting ? "LAYDEL" : "LAYMRG"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;

    bool deleting;
    // As the layer table spells them, none twice.
    std::vector<std::string> layers;
    std::optional<std::string> target;
    // 0 choose layers, 1 type layer names, 2 choose the target, 3 type the
    // target name, 4 confirm.
    unsigned stage = 0;

private:
    void add_layer_by_name(Session& session, std::string_view text);
    void check_merge_target(Session& session, std::string_view text);
    void confirm(Session& session);
    StepResult run(Session& session);
};

// The rows of the two commands.
CommandList commands();

}  // namespace plandrix::engine::cmd::layer
