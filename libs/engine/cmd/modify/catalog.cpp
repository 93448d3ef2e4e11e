#include "engine/cmd/modify/catalog.hpp"

#include <memory>
#include <utility>

#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/modify/break_join.hpp"
#include "engine/cmd/modify/chamfer.hpp"
#include "engine/cmd/modify/explode.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/cmd/modify/fillet_command.hpp"
#include "engine/cmd/modify/offset.hpp"
#include "engine/cmd/modify/oops.hpp"
#include "engine/cmd/modify/transform.hpp"
#include "engine/cmd/modify/trimextend.hpp"

namespace plandrix::engine::cmd::modify {

namespace {

// Select objects, then run the row on them.
CommandFactory select_then(std::string name, std::string display) {
    return [name = std::move(name), display = std::move(display)](
               Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
        return std::make_unique<cmd::edit::SelectThenRun>(name, display);
    };
}

CommandFactory fillet_chamfer(bool chamfer) {
    return [chamfer](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
        return std::make_unique<fillet::FilletChamferCommand>(chamfer);
    };
}

}  // namespace

// Every modify row needs a drawing, records one undo step under its label
// and never runs transparently.
CommandSpec modify_row(std::string name, std::string label, std::vector<std::string> aliases, std::string params_doc,
                       CommandRun run, CommandFactory factory) {
    CommandSpec row;
    row.name = std::move(name);
    row.label = std::move(label);
    row.menu_path = {"Modify", row.label};
    row.aliases = std::move(aliases);
    row.params_doc = std::move(params_doc);
    row.factory = std::move(factory);
    row.guard = &require_document;
    row.run = std::move(run);
    row.records_undo = true;
    row.transparent = false;
    return row;
}

// The rows keep this order; a command's row is added at its place once the
// command exists:
//   erase, oops, move, copy, rotate, scale, mirror, stretch, offset, trim,
//   extend, fillet, chamfer, explode, break, breakatpoint, join.
CommandList commands() {
    CommandList rows;
    rows.push_back(modify_row("erase", "Erase", {"e", "delete"}, "{handles?: [hex]} (default: selection)",
                              &transform::run_erase, select_then("erase", "ERASE")));
    CommandSpec oops = modify_row("oops", "Oops", {}, "{} (brings back what the last ERASE, BLOCK or -WBLOCK removed)",
                                  &oops::run);
    oops.menu_path.clear();  // no menu entry
    rows.push_back(std::move(oops));
    rows.push_back(modify_row("move", "Move", {"m"}, "{handles?, from?: [x,y], to?: [x,y] | delta: [dx,dy]}",
                              &transform::run_move));
    rows.push_back(modify_row("copy", "Copy", {"co", "cp"}, "{handles?, delta: [dx,dy] | from,to, count?: n}",
                              &transform::run_copy));
    rows.push_back(modify_row("rotate", "Rotate", {"ro"}, "{handles?, base: [x,y], angle (degrees), copy?: bool}",
                              &transform::run_rotate));
    rows.push_back(modify_row("scale", "Scale", {"sc"},
                              "{handles?, base: [x,y] or [x,y,z] (default Z: ELEVATION), factor, copy?: bool}",
                              &transform::run_scale));
    rows.push_back(
        modify_row("mirror", "Mirror", {"mi"}, "{handles?, p1, p2, erase?: bool}", &transform::run_mirror));
    // stretch
    rows.push_back(modify_row("offset", "Offset", {"o"},
                              "{handle, distance, side: [x,y], erase?: bool, layer?: \"source\"|\"current\"}",
                              &offset::run));
    rows.push_back(modify_row(
        "trim", "Trim", {"tr"},
        "{handle, pick: [x,y] | fence: [[x,y],...] | crossing: [[x,y],[x,y]], edges?: [hex], edgeMode?: "
        "\"extend\"|\"none\", mode?: \"quick\"|\"standard\"} \u2192 {handles: the object (kept, reshaped) then the "
        "new pieces; none when it was erased} (pick) | {trimmed} (fence, crossing)",
        &trimextend::run_trim));
    rows.push_back(modify_row("extend", "Extend", {"ex"},
                              "{handle, pick: [x,y] | fence: [[x,y],...] | crossing: [[x,y],[x,y]], edges?: [hex], "
                              "edgeMode?: \"extend\"|\"none\"}",
                              &trimextend::run_extend));
    rows.push_back(modify_row("fillet", "Fillet", {"f"},
                              "{h1, p1, h2, p2, radius?, trim?: bool} (lines, arcs, circles) | {handle, polyline: true, "
                              "radius?}",
                              &fillet::run_fillet, fillet_chamfer(false)));
    rows.push_back(modify_row("chamfer", "Chamfer", {"cha"},
                              "{h1, p1, h2, p2, d1?, d2? | length, angle (degrees), trim?: bool} | {handle, polyline: "
                              "true, d1?, d2? | length, angle}",
                              &fillet::run_chamfer, fillet_chamfer(true)));
    rows.push_back(
        modify_row("explode", "Explode", {"x"}, "{handles?}", &explode::run, select_then("explode", "EXPLODE")));
    rows.push_back(modify_row("break", "Break", {"br"},
                              "{handle, p1, p2} \u2192 {handles: the object (kept, reshaped) then the new pieces; none "
                              "when nothing is left}",
                              &break_join::run_break,
                              [](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
                                  return std::make_unique<break_join::BreakCommand>();
                              }));
    rows.push_back(modify_row("breakatpoint", "Break At Point", {},
                              "{handle, at} \u2192 {handles: the object (kept, reshaped) then the new piece}",
                              &break_join::run_breakatpoint));
    rows.push_back(modify_row("join", "Join", {"j"},
                              "{handles?, close?: bool (a single arc becomes its circle, an elliptical arc its full "
                              "ellipse)}",
                              &break_join::run_join, select_then("join", "JOIN")));
    return rows;
}

}  // namespace plandrix::engine::cmd::modify
