#pragma once

// The associativity and object records a save prepares before it writes any
// entity: the reactors of hatch boundaries, the object-snap references of
// associative dimensions, and the image definitions, multiline styles,
// dimension association objects and style records whose handles the entity
// and object writers refer to.

#include <string>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "io/dxf_write/group_writer.hpp"
#include "io/dxf_write/objects_plans.hpp"
#include "io/dxf_write/prepare.hpp"

namespace plandrix::io::dxf_write {

// Each boundary object of an associative hatch to the hatches built on it,
// within the same space.
ReactorMap hatch_reactors(const doc::Document& document);

// The object-snap references of one dimension's associations; no references
// when nothing it follows can be found.
DimAssocPlan dimension_associations(const doc::Document& document, const doc::Entity& dimension,
                                    const doc::Dimension& kind);

// (name, new handle) per style, in order.
template <class Style>
std::vector<std::pair<std::string, std::string>> style_handle_records(GroupWriter& w,
                                                                      const std::vector<Style>& styles) {
    std::vector<std::pair<std::string, std::string>> out;
    if (styles.empty()) out.emplace_back("Standard", w.take_handle());
    for (const Style& s : styles) out.emplace_back(s.name, w.take_handle());
    return out;
}

// Images, multiline styles, dimension associations, then table and
// multileader style records, into the plan and the writer's reactor map.
void prepare_object_records(SavePrep& prep);

}  // namespace plandrix::io::dxf_write
