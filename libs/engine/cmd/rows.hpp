#pragma once

// A command row that needs an open drawing and has no accelerator and no
// typed form of its own: the shape most rows of the group and view
// families share.

#include <string>
#include <utility>
#include <vector>

#include "engine/registry.hpp"

namespace plandrix::engine::cmd {

struct DocumentRowFlags {
    bool records_undo = false;
    bool transparent = false;
};

inline CommandSpec document_row(std::string name, std::string label, std::vector<std::string> menu_path,
                                std::vector<std::string> aliases, std::string params_doc, CommandRun run,
                                DocumentRowFlags flags) {
    CommandSpec spec;
    spec.name = std::move(name);
    spec.label = std::move(label);
    spec.menu_path = std::move(menu_path);
    spec.aliases = std::move(aliases);
    spec.params_doc = std::move(params_doc);
    spec.guard = &require_document;
    spec.run = std::move(run);
    spec.records_undo = flags.records_undo;
    spec.transparent = flags.transparent;
    return spec;
}

}  // namespace plandrix::engine::cmd
