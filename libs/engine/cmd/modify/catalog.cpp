#include "engine/cmd/modify/catalog.hpp"

#include <memory>
#include <utility>

#include "engine/cmd/modify/break_join.hpp"
#include "engine/cmd/modify/chamfer.hpp"
#include "engine/cmd/modify/explode.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/cmd/modify/fillet_command.hpp"
#include "engine/cmd/modify/offset.hpp"
#include "engine/cmd/modify/offset_command.hpp"
#include "engine/cmd/modify/oops.hpp"
#include "engine/cmd/modify/select_then.hpp"
#include "engine/cmd/modify/stretch.hpp"
#include "engine/cmd/modify/transform.hpp"
#include "engine/cmd/modify/trimextend.hpp"
#include "engine/cmd/modify/trimextend_command.hpp"

namespace plandrix::engine::cmd::modify {

namespace {

// Select objects, then act on them or ask for what the operation needs.
CommandFactory select_then(ModifyOp op) {
    return [op](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
        if (op == ModifyOp::Move || op == ModifyOp::Copy) return std::make_unique<MoveCopyCommand>(op);
        return std::make_unique<SelectThenCommand>(op);
    };
}

CommandFactory trim_extend(bool extend) {
    return [extend](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
        return std::make_unique<trimextend::TrimExtendCommand>(extend);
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

// The rows keep this order:
//   erase, oops, move, copy, rotate, scale, mirror, stretch, offset, trim,
//   extend, fillet, chamfer, explode, break, breakatpoint, join.
CommandList commands() {
    CommandList rows;
    rows.push_back(modify_row("erase", "Erase", {"e", "delete"}, "{handles?: [hex]} (default: selection)",
                              &transform::run_erase, select_then(ModifyOp::Erase)));
    CommandSpec oops = modify_row("oops", "Oops", {}, "{} (brings back what the last ERASE, BLOCK or -WBLOCK removed)",
                                  &oops::run);
    oops.menu_path.clear();  // no menu entry
    rows.push_back(std::move(oops));
    rows.push_back(modify_row("move", "Move", {"m"}, "{handles?, from?: [x,y], to?: [x,y] | delta: [dx,dy]}",
                              &transform::run_move, select_then(ModifyOp::Move)));
    rows.push_back(modify_row("copy", "Copy", {"co", "cp"}, "{handles?, delta: [dx,dy] | from,to, count?: n}",
                              &transform::run_copy, select_then(ModifyOp::Copy)));
    rows.push_back(modify_row("rotate", "Rotate", {"ro"}, "{handles?, base: [x,y], angle (degrees), copy?: bool}",
                              &transform::run_rotate, select_then(ModifyOp::Rotate)));
    rows.push_back(modify_row("scale", "Scale", {"sc"},
                              "{handles?, base: [x,y] or [x,y,z] (default Z: ELEVATION), factor, copy?: bool}",
                              &transform::run_scale, select_then(ModifyOp::Scale)));
    rows.push_back(
        modify_row("mirror", "Mirror", {"mi"}, "{handles?, p1, p2, erase?: bool}", &transform::run_mirror,
                                select_then(ModifyOp::Mirror)));
    rows.push_back(modify_row("stretch", "Stretch", {"s"},
                              "{window: [[x,y],[x,y]] | polygon: [[x,y],...] | fence: [[x,y],...], delta: [dx,dy]}",
                              &stretch::run,
                              [](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
                                  return std::make_unique<stretch::StretchCommand>();
                              }));
    rows.push_back(modify_row("offset", "Offset", {"o"},
                              "{handle, distance, side: [x,y], erase?: bool, layer?: \"source\"|\"current\"}",
                              &offset::run,
                              [](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
                                  return std::make_unique<OffsetCommand>();
                              }));
    rows.push_back(modify_row(
        "trim", "Trim", {"tr"},
        "{handle, pick: [x,y] | fence: [[x,y],...] | crossing: [[x,y],[x,y]], edges?: [hex], edgeMode?: "
        "\"extend\"|\"none\", mode?: \"quick\"|\"standard\"} \u2192 {handles: the object (kept, reshaped) then the "
        "new pieces; none when it was erased} (pick) | {trimmed} (fence, crossing)",
        &trimextend::run_trim, trim_extend(false)));
    rows.push_back(modify_row("extend", "Extend", {"ex"},
                              "{handle, pick: [x,y] | fence: [[x,y],...] | crossing: [[x,y],[x,y]], edges?: [hex], "
                              "edgeMode?: \"extend\"|\"none\"}",
                              &trimextend::run_extend, trim_extend(true)));
    rows.push_back(modify_row("fillet", "Fillet", {"f"},
                              "{h1, p1, h2, p2, radius?, trim?: bool} (lines, arcs, circles) | {handle, polyline: true, "
                              "radius?}",
                              &fillet::run_fillet, fillet_chamfer(false)));
    rows.push_back(modify_row("chamfer", "Chamfer", {"cha"},
                              "{h1, p1, h2, p2, d1?, d2? | length, angle (degrees), trim?: bool} | {handle, polyline: "
                              "true, d1?, d2? | length, angle}",
                              &fillet::run_chamfer, fillet_chamfer(true)));
    rows.push_back(
        modify_row("explode", "Explode", {"x"}, "{handles?}", &explode::run, select_then(ModifyOp::Explode)));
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
                              &break_join::run_join, select_then(ModifyOp::Join)));
    return rows;
}

}  // namespace plandrix::engine::cmd::modify
