#include "io/dxf_write/generated_blocks.hpp"

#include <algorithm>

#include "doc/text.hpp"
#include "render/save_geometry.hpp"

namespace plandrix::io::dxf_write {

namespace {

bool is_d_name(std::string_view name) {
    return name.size() >= 2 && name[0] == '*' && (name[1] == 'D' || name[1] == 'd');
}

// The top-level spaces: model space, then each layout in stored order.
std::vector<const doc::Store*> top_level(const doc::Document& d) {
    std::vector<const doc::Store*> out{&d.model};
    for (const doc::DrawingLayout& layout : d.layouts) out.push_back(&layout.entities);
    return out;
}

// "<prefix>N" for the first counter the document does not hold.
std::string next_free_name(const doc::Document& d, std::string_view prefix, std::uint64_t& counter) {
    while (true) {
        std::string candidate = std::string(prefix) + std::to_string(counter++);
        if (!d.find_block(candidate)) return candidate;
    }
}

doc::Entity make(const doc::Common& common, doc::EntityKind kind) {
    return doc::Entity{doc::Handle{0}, common, std::move(kind)};
}

doc::Vec3 at_z0(doc::Vec2 p) { return {p.x, p.y, 0.0}; }

void polyline_lines(std::vector<doc::Entity>& out, const std::vector<doc::Vec2>& points,
                    const doc::Common& common) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        out.push_back(make(common, doc::Line{at_z0(points[i]), at_z0(points[i + 1])}));
}

}  // namespace

std::unordered_set<std::string> set_aside_dimension_block_names(
    const doc::BlockMap& blocks, const std::unordered_set<std::string>& referenced) {
    std::unordered_set<std::string> out;
    for (const auto& [name, block] : blocks)
        if (is_d_name(name) && !referenced.contains(GroupWriter::upper(name)))
            out.insert(GroupWriter::upper(name));
    return out;
}

DimensionBlockPlan plan_dimension_blocks(const doc::Document& d) {
    std::unordered_set<std::string> referenced;
    auto reference = [&](const doc::Entity& e, bool dimensions) {
        if (const auto* ins = kind_of<doc::Insert>(e.kind)) referenced.insert(GroupWriter::upper(ins->block));
        else if (const auto* ml = kind_of<doc::MLeader>(e.kind)) {
            if (ml->block) referenced.insert(GroupWriter::upper(ml->block->block));
        } else if (const auto* dim = kind_of<doc::Dimension>(e.kind); dim && dimensions && dim->block)
            referenced.insert(GroupWriter::upper(*dim->block));
    };
    for (const doc::Store* store : top_level(d))
        for (const doc::Entity& e : store->iter()) reference(e, false);
    for (const auto& [name, block] : d.blocks)
        for (const doc::Entity& e : block->entities.iter()) reference(e, true);

    DimensionBlockPlan plan;
    plan.set_aside = set_aside_dimension_block_names(d.blocks, referenced);
    std::unordered_set<std::string> claimed;
    for (const doc::Store* store : top_level(d)) {
        for (const doc::Entity& e : store->iter()) {
            const auto* dim = kind_of<doc::Dimension>(e.kind);
            if (dim == nullptr || !dim->block || !is_d_name(*dim->block)) continue;
            doc::Shared<doc::Block> block = d.find_block(*dim->block);
            if (!block) continue;
            const std::string upper = GroupWriter::upper(block->name);
            if (plan.set_aside.contains(upper) && claimed.insert(upper).second)
                plan.owned.emplace(e.handle.value, block);
        }
    }
    return plan;
}

doc::Common block_entity_common(std::string_view layer, const doc::Color& color) {
    doc::Common c;
    c.layer = std::string(layer);
    c.color = color;
    return c;
}

std::vector<doc::Entity> dimension_block_entities(const doc::Document& d, const doc::Dimension& dim,
                                                  std::string_view layer) {
    const doc::DimStyle effective = render::effective_dim_style(d, dim);
    const render::DimensionGeometry g = render::dimension_geometry(d, dim);
    const doc::Common dim_line = block_entity_common(layer, effective.dim_line_color);
    const doc::Common ext_line = block_entity_common(layer, effective.ext_line_color);
    const doc::Common text = block_entity_common(layer, effective.text_color);

    std::vector<doc::Entity> out;
    auto lines = [&](bool late) {
        for (std::size_t i = 0; i < g.polylines.size(); ++i) {
            if (g.is_late(i) != late) continue;
            polyline_lines(out, g.polylines[i], g.kind_of(i) == 1 ? ext_line : dim_line);
        }
    };
    lines(false);
    for (const auto& head : g.fills)
        if (head.size() == 3)
            out.push_back(make(dim_line, doc::Solid{{at_z0(head[0]), at_z0(head[1]), at_z0(head[2]), at_z0(head[2])}}));
    if (effective.text_fill == 2 && g.text_box.size() == 4) {
        const auto& b = g.text_box;
        out.push_back(make(block_entity_common(layer, effective.text_fill_color),
                           doc::Solid{{at_z0(b[0]), at_z0(b[1]), at_z0(b[3]), at_z0(b[2])}}));
    }
    lines(true);
    if (!g.text.empty()) {
        doc::MText m;
        m.insert = at_z0(g.text_position);
        m.height = g.text_height;
        m.width = 0.0;
        m.rotation = g.text_rotation;
        m.attach = 5;
        m.line_spacing = 1.0;
        m.line_spacing_exact = false;
        m.style = effective.text_style;
        m.contents = g.text;
        out.push_back(make(text, std::move(m)));
    }
    return out;
}

void generate_dimension_blocks(SavePrep& prep, const DimensionBlockPlan& plan) {
    const doc::Document& d = prep.document;
    std::uint64_t counter = 1;
    for (const doc::Store* store : top_level(d)) {
        for (const doc::Entity& e : store->iter()) {
            const auto* dim = kind_of<doc::Dimension>(e.kind);
            if (dim == nullptr) continue;
            GeneratedBlock block;
            const auto owned = plan.owned.find(e.handle.value);
            if (owned != plan.owned.end()) {
                block.name = owned->second->name;
                if (owned->second->entities.len() > 0)
                    for (const doc::Entity& inner : owned->second->entities.iter()) block.entities.push_back(inner);
                else
                    block.entities = dimension_block_entities(d, *dim, e.common.layer);
            } else {
                block.entities = dimension_block_entities(d, *dim, e.common.layer);
                block.name = next_free_name(d, "*D", counter);
            }
            block.handle = prep.writer.take_handle();
            prep.plan.dim_block_names[e.handle.value] = block.name;
            prep.dimension_blocks.push_back(std::move(block));
        }
    }
}

std::vector<doc::Entity> table_block_entities(const doc::Document& d, const doc::Table& table,
                                              std::string_view layer) {
    doc::Table at_origin = table;
    at_origin.insert = {0.0, 0.0, 0.0};
    const render::TableLayout layout = render::layout_table(d, at_origin);
    std::vector<doc::Entity> out;
    for (const render::TableFill& f : layout.fills)
        out.push_back(make(block_entity_common(layer, f.color),
                           doc::Solid{{at_z0(f.corners[0]), at_z0(f.corners[1]), at_z0(f.corners[3]),
                                       at_z0(f.corners[2])}}));
    for (const render::TableLine& l : layout.lines) {
        doc::Common c = block_entity_common(layer, l.color);
        c.lineweight = l.lineweight;
        out.push_back(make(c, doc::Line{at_z0(l.a), at_z0(l.b)}));
    }
    for (const render::TableText& t : layout.texts) {
        if (t.text.empty()) continue;
        doc::MText m;
        m.insert = at_z0(t.anchor);
        m.height = t.height;
        m.width = 0.0;
        m.rotation = 0.0;
        m.attach = static_cast<std::uint8_t>(t.align);
        m.line_spacing = 1.0;
        m.contents = t.text;
        m.style = d.text_style(t.style) ? t.style : std::string("Standard");
        out.push_back(make(block_entity_common(layer, t.color), std::move(m)));
    }
    return out;
}

void generate_table_blocks(SavePrep& prep) {
    const doc::Document& d = prep.document;
    std::uint64_t counter = 1;
    auto walk = [&](const doc::Store& store) {
        for (const doc::Entity& e : store.iter()) {
            const auto* table = kind_of<doc::Table>(e.kind);
            if (table == nullptr || prep.plan.table_blocks.contains(e.handle.value)) continue;
            GeneratedBlock block;
            block.name = next_free_name(d, "*T", counter);
            block.handle = prep.writer.take_handle();
            prep.plan.table_blocks[e.handle.value] = {block.name, block.handle};
            block.entities = table_block_entities(d, *table, e.common.layer);
            prep.table_blocks.push_back(std::move(block));
        }
    };
    walk(d.model);
    for (const doc::DrawingLayout& layout : d.layouts) walk(layout.entities);
    for (const auto& [name, block] : d.blocks) walk(block->entities);
}

}  // namespace plandrix::io::dxf_write
