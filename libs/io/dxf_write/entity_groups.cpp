#include "io/dxf_write/entity_groups.hpp"

#include <algorithm>

#include "io/dxf_read/entity_groups.hpp"
#include "io/dxf_write/entity_writer.hpp"
#include "io/dxf_write/prepare.hpp"

namespace plandrix::io::dxf_write {

void transform_record_texts(std::string_view type, std::vector<dxf::Group>& groups,
                            const std::function<std::string(std::string_view)>& transform) {
    const std::string upper = GroupWriter::upper(type);
    if (upper != "TEXT" && upper != "ATTRIB" && upper != "ATTDEF" && upper != "DIMENSION") return;
    for (dxf::Group& g : groups) {
        if (g.code == 101) break;
        if (g.code == 1 || (g.code == 3 && upper == "ATTDEF"))
            g = dxf::Group(g.code, dxf::Value::text(transform(g.value.to_text())));
    }
}

std::pair<std::string, std::vector<dxf::Group>> entity_to_groups(const doc::Document& document,
                                                                 const doc::Entity& entity) {
    GroupWriter w;
    w.handle_counter = counter_start(document.handle_seed);
    WritePlan plan;
    plan.version = dxf::DxfVersion::AC1032;
    plan.single_entity = true;
    plan.mtext_flag = true;
    const auto space = document.space_of(entity.handle);
    const bool paper = space && std::holds_alternative<doc::Space::Paper>(space->value);
    write_entity(w, document, entity, "0", paper, plan);

    std::string type;
    std::vector<dxf::Group> groups;
    std::size_t i = 0;
    if (!w.groups.empty() && w.groups.front().code == 0) {
        type = w.groups.front().value.to_text();
        i = 1;
    } else if (!w.groups.empty()) {
        i = 1;  // the first group is taken off whatever it is
    }
    for (; i < w.groups.size() && w.groups[i].code != 0; ++i)
        if (w.groups[i].code != 330) groups.push_back(std::move(w.groups[i]));
    transform_record_texts(type, groups,
                           [](std::string_view text) { return dxf_read::decode_carets(text, false); });
    return {std::move(type), std::move(groups)};
}

}  // namespace plandrix::io::dxf_write
