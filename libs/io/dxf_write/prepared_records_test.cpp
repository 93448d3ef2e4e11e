// The blocks and object records a save prepares: dimension, table and
// arrowhead blocks, hatch reactors, dimension associations, images,
// multiline styles and style records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/dxf_write/generated_blocks.hpp"
#include "io/dxf_write/prepare.hpp"
#include "io/dxf_write/prepare_objects.hpp"

namespace plandrix::io::dxf_write {
namespace {

doc::Shared<doc::Block> shared(doc::Block b) {
    return doc::Shared<doc::Block>(std::make_shared<const doc::Block>(std::move(b)));
}

doc::Handle add(doc::Document& d, doc::EntityKind kind, doc::Common common = {}) {
    return d.add_entity(doc::Space::model(), std::move(common), std::move(kind)).value();
}

doc::Dimension dimension(std::optional<std::string> block = std::nullopt) {
    doc::Dimension dim;
    dim.kind = doc::DimKind{doc::DimKind::Aligned{}};
    dim.block = std::move(block);
    return dim;
}

std::vector<std::string> names(const std::vector<GeneratedBlock>& blocks) {
    std::vector<std::string> out;
    for (const GeneratedBlock& b : blocks) out.push_back(b.name);
    return out;
}

TEST(PreparedBlocks, DimensionBlocksKeepTheirOwnOrGetFreeNames) {
    doc::Document d;
    doc::Block own = doc::Block::named("*D3");
    own.entities.insert(doc::Entity{doc::Handle{0x900}, {}, doc::Line{}});
    d.insert_block(shared(own));
    d.insert_block(shared(doc::Block::named("*D1")));
    d.insert_block(shared(doc::Block::named("*d2")));
    const doc::Handle first = add(d, dimension("*D3"));
    const doc::Handle second = add(d, dimension("*D3"));
    add(d, dimension());
    const SavePrep prep = prepare_save(d, dxf::DxfVersion::AC1032, false);
    // *D3 keeps its entity and handle; the others skip every taken name.
    EXPECT_EQ(names(prep.dimension_blocks), (std::vector<std::string>{"*D3", "*D4", "*D5"}));
    ASSERT_EQ(prep.dimension_blocks[0].entities.size(), 1u);
    EXPECT_EQ(prep.dimension_blocks[0].entities[0].handle.value, 0x900u);
    EXPECT_EQ(prep.plan.dim_block_names.at(first.value), "*D3");
    EXPECT_EQ(prep.plan.dim_block_names.at(second.value), "*D4");
    // Set-aside *D blocks are no block definitions of the file.
    std::vector<std::string> users;
    for (const UserBlockRecord& r : prep.user_blocks) users.push_back(r.name);
    EXPECT_EQ(users, std::vector<std::string>{});

    // A block that an INSERT also names is an ordinary definition.
    doc::Insert ins;
    ins.block = "*D3";
    add(d, ins);
    const SavePrep named = prepare_save(d, dxf::DxfVersion::AC1032, false);
    EXPECT_EQ(names(named.dimension_blocks), (std::vector<std::string>{"*D4", "*D5", "*D6"}));
    std::vector<std::string> kept;
    for (const UserBlockRecord& r : named.user_blocks) kept.push_back(r.name);
    EXPECT_EQ(kept, std::vector<std::string>{"*D3"});
}

TEST(PreparedBlocks, GeneratedDimensionBlockHoldsLinesArrowheadsAndText) {
    doc::Document d;
    doc::Dimension dim;
    dim.kind = doc::DimKind{doc::DimKind::Linear{}};
    dim.p13 = {0, 0, 0};
    dim.p14 = {10, 0, 0};
    dim.defpt = {10, 1, 0};
    dim.text_mid = {5, 1, 0};
    dim.overrides["DIMTFILL"] = 2;
    dim.overrides["DIMCLRE"] = 3;
    std::size_t lines = 0, ext_lines = 0, solids = 0;
    std::vector<doc::MText> texts;
    for (const doc::Entity& e : dimension_block_entities(d, dim, "Dims")) {
        EXPECT_EQ(e.common.layer, "Dims");
        if (doc::holds_alternative<doc::Line>(e.kind)) {
            ++lines;
            if (e.common.color == doc::Color::index(3)) ++ext_lines;
        } else if (doc::holds_alternative<doc::Solid>(e.kind)) {
            ++solids;
        } else if (const auto* m = doc::get_if<doc::MText>(&e.kind)) {
            texts.push_back(*m);
        }
    }
    // Two extension lines, the dimension line in two pieces around the text,
    // two arrowheads and the text background, and the text itself.
    EXPECT_EQ(lines, 4u);
    EXPECT_EQ(ext_lines, 2u);
    EXPECT_EQ(solids, 3u);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].contents, "10.0000");
    EXPECT_EQ(texts[0].insert, (doc::Vec3{5, 1, 0}));
    EXPECT_EQ(texts[0].attach, 5);
    EXPECT_DOUBLE_EQ(texts[0].height, 0.18);
}

TEST(PreparedBlocks, TablesGetTBlocksInWalkingOrder) {
    doc::Document d;
    d.insert_block(shared(doc::Block::named("*T1")));
    doc::Table t;
    t.insert = {100.0, 50.0, 0.0};
    const doc::Handle a = add(d, t);
    d.layouts[0].entities.insert(doc::Entity{doc::Handle{0x777}, {}, t});
    const SavePrep prep = prepare_save(d, dxf::DxfVersion::AC1032, false);
    EXPECT_EQ(names(prep.table_blocks), (std::vector<std::string>{"*T2", "*T3"}));
    EXPECT_EQ(prep.plan.table_blocks.at(a.value).first, "*T2");
    EXPECT_EQ(prep.plan.table_blocks.at(0x777).first, "*T3");
}

TEST(PreparedBlocks, ArrowheadNamesResolveToBlocksOfTheDrawing) {
    doc::Document d;
    d.insert_block(shared(doc::Block::named("MYARROW")));
    doc::DimStyle s = doc::DimStyle::standard();
    s.name = "Arrows";
    s.arrow_block = " MyArrow";
    s.arrow_block1 = "NoSuchBlock";
    d.dim_styles.push_back(s);
    const SavePrep prep = prepare_save(d, dxf::DxfVersion::AC1032, false);
    ASSERT_EQ(prep.user_blocks.size(), 1u);
    EXPECT_EQ(prep.plan.arrowhead_blocks.at("MYARROW"), prep.user_blocks[0].handle);
    EXPECT_FALSE(prep.plan.arrowhead_blocks.contains("NOSUCHBLOCK"));
    EXPECT_FALSE(prep.plan.arrowhead_blocks.contains(""));
}

TEST(PreparedRecords, HatchReactorsWithinTheirSpace) {
    doc::Document d;
    const doc::Handle line = add(d, doc::Line{});
    const doc::Handle circle = add(d, doc::Circle{});
    auto hatch = [&](std::vector<doc::Handle> sources, bool associative) {
        doc::Hatch h;
        h.associative = associative;
        doc::HatchLoop loop;
        loop.sources = std::move(sources);
        h.loops = {loop};
        return h;
    };
    const doc::Handle h1 = add(d, hatch({line, circle, circle}, true));
    const doc::Handle h2 = add(d, hatch({circle}, true));
    add(d, hatch({line}, false));
    doc::Block b = doc::Block::named("B");
    b.entities.insert(doc::Entity{doc::Handle{0x950}, {}, hatch({line}, true)});
    d.insert_block(shared(b));
    d.update_entity(h1, [&](doc::Entity& e) {
        doc::get_if<doc::Hatch>(&e.kind)->loops[0].sources.push_back(h1);
    }).value();
    const ReactorMap map = hatch_reactors(d);
    EXPECT_EQ(map.at(line.value), std::vector<std::string>{h1.to_hex()});
    EXPECT_EQ(map.at(circle.value), (std::vector<std::string>{h1.to_hex(), h2.to_hex()}));
    EXPECT_FALSE(map.contains(h1.value));
}

TEST(PreparedRecords, DimensionAssociationsBecomeSnapReferences) {
    doc::Document d;
    const doc::Handle a = add(d, doc::Line{});
    const doc::Handle b = add(d, doc::Line{});
    doc::Arc arc;
    arc.center = {3.0, 4.0, 5.0};
    const doc::Handle arc_h = add(d, arc);
    const doc::Handle ellipse = add(d, doc::Ellipse{});
    doc::LwPolyline pl;
    pl.vertices.resize(5);
    pl.vertices[1].bulge = 0.5;
    const doc::Handle poly = add(d, pl);

    doc::Dimension lin = dimension();
    lin.p13 = {1.0, 0.0, 0.0};
    lin.p14 = {2.0, 0.0, 0.0};
    lin.assoc = {{"p13", a, {doc::DimSnap::Start{}}}, {"p14", b, {doc::DimSnap::End{}}}};
    const doc::Entity lin_e{doc::Handle{0x999}, {}, lin};
    DimAssocPlan plan = dimension_associations(d, lin_e, lin);
    EXPECT_EQ(plan.flags, 3);
    ASSERT_EQ(plan.refs.size(), 2u);
    EXPECT_EQ(plan.refs[0].osnap_type, 13);
    EXPECT_EQ(plan.refs[1].osnap_type, 1);
    EXPECT_EQ(plan.refs[1].parameter, 1.0);
    EXPECT_EQ(plan.refs[1].point.x, 2.0);

    doc::Dimension radius;
    radius.kind = doc::DimKind{doc::DimKind::Radius{}};
    radius.assoc = {{"p15", ellipse, {doc::DimSnap::Center{}}}, {"p15", arc_h, {doc::DimSnap::Center{}}}};
    plan = dimension_associations(d, lin_e, radius);
    EXPECT_EQ(plan.flags, 2);
    ASSERT_EQ(plan.refs.size(), 1u);
    EXPECT_EQ(plan.refs[0].object, arc_h.value);
    EXPECT_EQ(plan.refs[0].point.z, 0.0);

    // Vertex 2 of an open polyline whose segment 2 is an arc: segment 3.
    doc::Dimension vx = dimension();
    vx.assoc = {{"p13", poly, {doc::DimSnap::Vertex{2}}}};
    plan = dimension_associations(d, lin_e, vx);
    ASSERT_EQ(plan.refs.size(), 1u);
    EXPECT_EQ(plan.refs[0].gs_marker, 3);
    EXPECT_EQ(plan.refs[0].osnap_type, 13);
}

TEST(PreparedRecords, ImagesMultilineStylesAndStyleRecords) {
    doc::Document d;
    auto image = [](std::string name, std::string path) {
        doc::Image i;
        i.name = std::move(name);
        i.path = std::move(path);
        return i;
    };
    add(d, image("Logo", "a.png"));
    add(d, image("logo", "b.png"));
    add(d, image("LOGO", "c.png"));
    add(d, image("", "C:\\pics\\site.plan.png"));
    add(d, image("", "/tmp/.png"));
    const doc::Handle same = add(d, image("Logo", "a.png"));
    doc::MLine ml;
    ml.style = "MyStyle ";
    add(d, ml);
    d.table_styles.clear();
    const SavePrep prep = prepare_save(d, dxf::DxfVersion::AC1032, false);
    std::vector<std::string> defs;
    for (const ImageDefPlan& def : prep.plan.image_defs) defs.push_back(def.name + "/" + std::to_string(def.reactors.size()));
    EXPECT_EQ(defs, (std::vector<std::string>{"Logo/2", "logo_2/1", "LOGO_3/1", "site.plan/1", "Image/1"}));
    EXPECT_EQ(prep.plan.image_handles.at(same.value).first, prep.plan.image_defs[0].handle);
    EXPECT_NE(prep.plan.image_dict_handle, "0");
    std::vector<std::string> mlines;
    for (const auto& [style, handle] : prep.plan.mline_styles) mlines.push_back(style.name);
    EXPECT_EQ(mlines, (std::vector<std::string>{"STANDARD", "MyStyle"}));
    ASSERT_EQ(prep.plan.table_style_entries.size(), 1u);
    EXPECT_EQ(prep.plan.table_style_entries[0].first, "Standard");
}

}  // namespace
}  // namespace plandrix::io::dxf_write
