// The registry rows of the hatch and gradient fills.

#include <string>
#include <utility>
#include <vector>

#include "engine/cmd/hatch/create.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine::cmd::hatch {

namespace {

// A fill row: recorded as one undo step, never transparent, only with a
// drawing open. Typed, it runs its JSON form with null parameters until the
// interactive commands give it a factory.
CommandSpec fill_row(std::string name, std::string label, std::vector<std::string> aliases, std::string params_doc,
                     CommandRun run) {
    CommandSpec row;
    row.name = std::move(name);
    row.menu_path = {"Draw", label};
    row.label = std::move(label);
    row.aliases = std::move(aliases);
    row.params_doc = std::move(params_doc);
    row.guard = require_document;
    row.run = std::move(run);
    row.records_undo = true;
    return row;
}

}  // namespace

CommandList commands() {
    CommandList rows;
    rows.push_back(fill_row(
        "hatch", "Hatch...", {"h", "bh", "-hatch"},
        "{points?: [[x,y]] (internal points) and/or handles?: [hex] (closed objects), pattern?: \"ANSI31\" (built "
        "in, or defined by patternFile | patternText), patternFile?: path to a .pat file | patternText?: its contents "
        "(loads the patterns it defines), scale?, angle? (degrees), associative? (HPASSOC), separate? (HPSEPARATE: a "
        "hatch per point/object), origin?: [x,y] (HPORIGIN) | originMode?: "
        "\"current\"|\"bottomLeft\"|\"bottomRight\"|\"topLeft\"|\"topRight\"|\"center\" (HPORIGINMODE), style?: "
        "\"normal\"|\"outer\"|\"ignore\" (HPISLANDDETECTION)} \u2014 gaps up to HPGAPTOL close",
        hatch_run));
    rows.push_back(fill_row("gradient", "Gradient...", {"gd"},
                            "{points? and/or handles?, name?: "
                            "\"LINEAR\"|\"CYLINDER\"|\"CURVED\"|\"SPHERICAL\"|\"HEMISPHERICAL\" or INV\u2026 (colours "
                            "swapped), color1?, color2?, angle? (degrees), centered? (default true)}",
                            gradient_run));
    return rows;
}

}  // namespace plandrix::engine::cmd::hatch
