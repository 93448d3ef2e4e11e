#include "engine/cmd/edit/catalog.hpp"

#include <memory>
#include <utility>

#include "engine/clipboard.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/edit/select.hpp"
#include "engine/cmd/edit/undo.hpp"

namespace plandrix::engine::cmd::edit {

namespace {

struct Row {
    const char* name;
    const char* label;
    const char* accelerator;  // null: none
    bool in_menu;
    const char* params_doc;
    CommandFactory factory;
    CommandGuard guard;
    CommandRun run;
    bool records_undo;
};

template <class T, class... Args>
CommandFactory make(Args... args) {
    return [=](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
        return std::make_unique<T>(args...);
    };
}

}  // namespace

CommandList commands() {
    const Row rows[] = {
        {"u", "Undo", "Cmd+Z", true, "{}", nullptr, &require_document, &u, false},
        {"undo", "Undo", nullptr, false,
         "{count?: n} | {mode: mark|begin|end} | {mode: back, confirm?: bool (no mark: undo everything; default "
         "true)} | {mode: auto, on: bool} | {mode: control, control: all|none|one|combine|layer, on?: bool "
         "(combine/layer)}",
         make<UndoCommand>(), &require_document, &undo, false},
        {"redo", "Redo", "Cmd+Shift+Z", true, "{count?: n}", nullptr, &require_document, &redo, false},
        {"mredo", "Redo", nullptr, false, "{count?: n} | {all: true}", make<MredoCommand>(), &require_document, &mredo,
         false},
        {"cutclip", "Cut", "Cmd+X", true, "{handles?}", make<SelectThenRun>(std::string("cutclip"), std::string("CUTCLIP")),
         &require_document, &cutclip, true},
        {"cutbase", "Cut with Base Point", nullptr, true, "{handles?, base: [x,y]}", make<BaseCopyCommand>(true),
         &require_document, &cutbase, true},
        {"copyclip", "Copy", "Cmd+C", true, "{handles?}",
         make<SelectThenRun>(std::string("copyclip"), std::string("COPYCLIP")), &require_document, &copyclip, false},
        {"copybase", "Copy with Base Point", "Cmd+Shift+C", true, "{handles?, base: [x,y]}",
         make<BaseCopyCommand>(false), &require_document, &copybase, false},
        {"pasteclip", "Paste", "Cmd+V", true, "{at?: [x,y]} (where the base point lands; default: the original coordinates)",
         make<PasteCommand>(PasteMode::Paste), &guard_paste, &pasteclip, true},
        {"pasteblock", "Paste as Block", "Cmd+Shift+V", true,
         "{at?: [x,y]} (insertion point; default: the original coordinates)", make<PasteCommand>(PasteMode::PasteAsBlock),
         &guard_paste, &pasteblock, true},
        {"pasteorig", "Paste to Original Coordinates", nullptr, true,
         "{} (only into a drawing other than the one copied from)", make<PasteCommand>(PasteMode::PasteOriginal),
         &guard_paste_original, &pasteorig, true},
        {"erase.selection", "Clear", "Delete", true, "{}", nullptr, &require_selection, &erase_selection, true},
        {"selectall", "Select All", "Cmd+A", true, "", nullptr, &require_document, &selectall, false},
        {"ai_deselect", "Deselect All", nullptr, false, "{}", nullptr, &require_document, &deselect_all, false},
        {"select", "Select", nullptr, false,
         "{handles: [hex]} | {window: [[x,y],[x,y]], crossing?: bool} | {at: [x,y]} | {clear: true} | {add?: bool}",
         make<SelectCommand>(), &require_document, &select, false},
    };
    CommandList list;
    for (const Row& r : rows) {
        CommandSpec spec;
        if (r.accelerator != nullptr) spec.accelerator = r.accelerator;
        spec.name = r.name;
        spec.label = r.label;
        if (r.in_menu) spec.menu_path = {"Edit", r.label};
        if (spec.name == "selectall") spec.aliases = {"ai_selall"};
        spec.params_doc = r.params_doc;
        spec.factory = r.factory;
        spec.guard = r.guard;
        spec.run = r.run;
        spec.records_undo = r.records_undo;
        list.push_back(std::move(spec));
    }
    return list;
}

}  // namespace plandrix::engine::cmd::edit
