#include "io/dxf_read/entity_list.hpp"

#include <numbers>

#include <gtest/gtest.h>

#include "io/dxf_read/blocks.hpp"
#include "io/dxf_read/dimassoc.hpp"
#include "io/dxf_read/entity_read.hpp"
#include "io/dxf_read/entity_test_groups.hpp"
#include "io/dxf_read/mleader.hpp"
#include "io/dxf_read/spaces.hpp"

namespace plandrix::io::dxf_read {
namespace {

using testing::groups;
using testing::RecordList;
constexpr double kPi = std::numbers::pi;

struct Read {
    std::vector<EntityItem> items;
    std::uint64_t dropped = 0;
};

Read read_list(RecordList& list, doc::Document& d, ReadContext& ctx) {
    Read r;
    std::uint64_t budget = 4'000'000;
    r.items = read_entities(list.records(), d, ctx, r.dropped, budget);
    return r;
}

Read read_list(RecordList& list, std::uint64_t seed = 0x10) {
    doc::Document d;
    d.handle_seed = seed;
    ReadContext ctx;
    return read_list(list, d, ctx);
}

TEST(EntityList, HandlesComeFromTheFileOrTheSeed) {
    doc::Document d;
    d.handle_seed = 0x10;
    ReadContext ctx;
    RecordList list;
    list.add("LINE").add("LINE", groups({{5, "1F"}})).add("LINE", groups({{5, "1F"}})).add("LINE", groups({{5, "5"}}))
        .add("LINE", groups({{5, "zz"}}));
    const Read r = read_list(list, d, ctx);
    ASSERT_EQ(r.items.size(), 5u);
    EXPECT_EQ(r.items[0].entity.handle, doc::Handle{0x10});
    EXPECT_EQ(r.items[1].entity.handle, doc::Handle{0x1F});
    EXPECT_EQ(r.items[3].entity.handle, doc::Handle{0x5});
    EXPECT_EQ(r.items[4].entity.handle, doc::Handle{0x20});  // unparsable: from the seed
    EXPECT_EQ(r.items[2].entity.handle, doc::Handle{0x21});  // the repeat gets the next seed value
    EXPECT_EQ(d.handle_seed, 0x22u);
}

TEST(EntityList, OwnerAndPaperSpaceFlag) {
    RecordList list;
    list.add("LINE", groups({{330, "1F"}, {67, "1"}})).add("LINE", groups({{67, "2"}}));
    const Read r = read_list(list);
    EXPECT_EQ(r.items[0].owner, "1F");
    EXPECT_TRUE(r.items[0].paper_space);
    EXPECT_FALSE(r.items[1].paper_space);
}

TEST(EntityList, AttributesFollowTheirInsert) {
    RecordList with;
    with.add("INSERT", groups({{8, "WALLS"}, {2, "door"}, {66, "1"}}))
        .add("ATTRIB", groups({{8, "walls"}, {2, "NO"}, {70, "1"}, {1, "7"}}))
        .add("ATTRIB", groups({{2, "REV"}, {70, "3"}, {101, "Embedded Object"}, {1, "multi"}}))
        .add("SEQEND")
        .add("LINE");
    doc::Document d;
    ReadContext ctx;
    const Read r = read_list(with, d, ctx);
    ASSERT_EQ(r.items.size(), 2u);
    const doc::Insert& ins = *kind_if<doc::Insert>(r.items[0].entity.kind);
    ASSERT_EQ(ins.attribs.size(), 2u);
    EXPECT_EQ(ins.attribs[0].tag, "NO");
    EXPECT_TRUE(ins.attribs[0].invisible);
    EXPECT_FALSE(ins.attribs[0].props.layer);  // same layer as the insert, other case
    EXPECT_TRUE(ins.attribs[1].constant);
    ASSERT_TRUE(ins.attribs[1].multiline);
    EXPECT_EQ(ins.attribs[1].text.value, "multi");
    EXPECT_TRUE(ctx.referenced_blocks.contains("DOOR"));
    EXPECT_EQ(r.dropped, 0u);

    RecordList without;
    without.add("INSERT").add("ATTRIB").add("ATTRIB").add("SEQEND").add("VERTEX").add("LINE");
    const Read w = read_list(without);
    EXPECT_EQ(w.items.size(), 2u);
    EXPECT_EQ(w.dropped, 3u);  // two ATTRIBs and the VERTEX; the SEQEND is not counted

    RecordList stop;
    stop.add("INSERT", groups({{66, "1"}})).add("ATTRIB").add("POLYLINE").add("VERTEX").add("SEQEND");
    const Read s = read_list(stop);
    ASSERT_EQ(s.items.size(), 2u);
    EXPECT_EQ(kind_if<doc::Insert>(s.items[0].entity.kind)->attribs.size(), 1u);
}

TEST(EntityList, PolylinesBecomeTheirOwnKinds) {
    RecordList lw;
    lw.add("POLYLINE", groups({{70, "1"}, {40, "2"}, {41, "3"}, {210, "0"}, {220, "0"}, {230, "-1"}}))
        .add("VERTEX", groups({{10, "1"}, {20, "0"}}))
        .add("VERTEX", groups({{10, "2"}, {20, "0"}, {42, "1"}}))
        .add("VERTEX", groups({{10, "3"}, {20, "1"}, {70, "16"}}))
        .add("SEQEND")
        .add("LINE");
    const Read r = read_list(lw);
    ASSERT_EQ(r.items.size(), 2u);
    const doc::LwPolyline& pl = *kind_if<doc::LwPolyline>(r.items[0].entity.kind);
    ASSERT_EQ(pl.vertices.size(), 2u);  // the frame control point is ignored
    EXPECT_EQ(pl.vertices[1], (doc::PolyVertex{{-2, 0}, -1, 0, 0}));
    EXPECT_TRUE(pl.closed);
    EXPECT_EQ(pl.const_width, 2.0);

    RecordList p3d;
    p3d.add("POLYLINE", groups({{70, "8"}})).add("VERTEX").add("VERTEX").add("LINE");
    const Read r3 = read_list(p3d);
    ASSERT_EQ(r3.items.size(), 2u);
    EXPECT_EQ(kind_if<doc::Polyline3d>(r3.items[0].entity.kind)->points.size(), 2u);

    const auto face = [](std::string a) {
        RecordList mesh;
        mesh.add("POLYLINE", groups({{70, "64"}}));
        for (int i = 0; i < 4; ++i) mesh.add("VERTEX", groups({{70, "192"}, {10, std::to_string(i)}}));
        mesh.add("VERTEX", groups({{70, "128"}, {71, a}, {72, "2"}, {73, "-3"}, {74, "0"}})).add("SEQEND");
        return read_list(mesh);
    };
    const Read ok = face("1");
    ASSERT_EQ(ok.items.size(), 1u);
    const doc::PolyfaceMesh& m = *kind_if<doc::PolyfaceMesh>(ok.items[0].entity.kind);
    EXPECT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.faces, (std::vector<std::array<std::int32_t, 4>>{{1, 2, -3, 0}}));
    const Read bad = face("5");
    EXPECT_TRUE(bad.items.empty());
    EXPECT_EQ(bad.dropped, 1u);

    const auto grid = [](std::string flags, int m, int n, int count) {
        RecordList mesh;
        mesh.add("POLYLINE", groups({{5, "A0"}, {8, "Mesh"}, {70, flags}, {71, std::to_string(m)}, {72, std::to_string(n)}}));
        for (int i = 0; i < count; ++i) mesh.add("VERTEX", groups({{10, std::to_string(i)}}));
        mesh.add("SEQEND");
        return read_list(mesh, 0x100);
    };
    const Read cells = grid("16", 3, 2, 6);
    ASSERT_EQ(cells.items.size(), 2u);
    EXPECT_EQ(cells.items[0].entity.handle, doc::Handle{0xA0});
    EXPECT_EQ(cells.items[1].entity.handle, doc::Handle{0x100});
    EXPECT_EQ(cells.items[1].entity.common.layer, "Mesh");
    EXPECT_EQ(grid("49", 3, 2, 6).items.size(), 6u);
    EXPECT_TRUE(grid("16", 3, 3, 7).items.empty());

    RecordList bare;
    bare.add("POLYLINE").add("LINE");
    const Read b = read_list(bare);
    ASSERT_EQ(b.items.size(), 2u);
    EXPECT_TRUE(kind_if<doc::LwPolyline>(b.items[0].entity.kind)->vertices.empty());
}

TEST(EntityList, UnknownAndPaperViewRecords) {
    doc::Document d;
    ReadContext ctx;
    ctx.current_block = "*PAPER_SPACE";
    RecordList list;
    list.add("3DSOLID", groups({{1, "data"}})).add("VIEWPORT", groups({{330, "1F"}, {1001, "PLANDRIX"}, {1000, "PAPERVIEW"}}));
    const Read r = read_list(list, d, ctx);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(kind_if<doc::Unknown>(r.items[0].entity.kind)->tags.size(), 1u);
    ASSERT_EQ(ctx.paper_viewports.size(), 1u);
    EXPECT_EQ(ctx.paper_viewports[0].owner, "1F");
    EXPECT_EQ(ctx.paper_viewports[0].block_name, "*PAPER_SPACE");
    EXPECT_EQ(r.dropped, 0u);
}

TEST(EntityCompletion, DimensionsTablesAndViewports) {
    ReadContext ctx;
    ctx.layer_names = {{"A1", "A"}, {"B2", "a"}};
    const auto complete = [&](std::string_view type, std::vector<dxf::Group> gs) {
        std::uint64_t budget = 100;
        std::optional<EntityParts> p = read_entity(type, gs, budget);
        complete_entity(type, gs, doc::Handle{7}, p->kind, ctx);
        return p->kind;
    };
    const auto oblique = [&](std::vector<dxf::Group> gs) {
        return kind_if<doc::Dimension>(complete("DIMENSION", std::move(gs)))->marks.oblique;
    };
    EXPECT_NEAR(*oblique(groups({{70, "0"}, {52, "30"}})), kPi / 6, 1e-12);
    EXPECT_FALSE(oblique(groups({{70, "0"}, {52, "180"}})));
    EXPECT_NEAR(*oblique(groups({{70, "0"}, {52, "-150"}})), 7 * kPi / 6, 1e-12);
    EXPECT_NEAR(*oblique(groups({{70, "1"}, {14, "0"}, {24, "5"}, {52, "30"}})), 2 * kPi / 3, 1e-12);
    EXPECT_FALSE(oblique(groups({{70, "2"}, {52, "30"}})));
    const auto arclen = complete("DIMENSION", groups({{70, "0"}, {52, "30"}, {1001, "PLANDRIX"}, {1000, "ARCLEN"},
                                                      {1002, "{"}, {1010, "1"}, {1020, "2"}, {1002, "}"}}));
    EXPECT_TRUE(std::holds_alternative<doc::DimKind::ArcLength>(kind_if<doc::Dimension>(arclen)->kind.value));
    EXPECT_FALSE(kind_if<doc::Dimension>(arclen)->marks.oblique);

    complete("ACAD_TABLE", groups({{2, "*T1"}, {1001, "PLANDRIX"}, {1000, "TABLE"}}));
    complete("ACAD_TABLE", groups({{2, "*t2"}}));
    EXPECT_TRUE(ctx.table_block_names.contains("*T1") && ctx.table_block_names.contains("*T2"));
    ASSERT_EQ(ctx.table_style_refs.size(), 1u);
    EXPECT_EQ(ctx.table_style_refs[0].style, "");

    const auto vp = complete("VIEWPORT", groups({{341, "a1"}, {341, "B2"}}));
    EXPECT_EQ(kind_if<doc::Viewport>(vp)->frozen_layers, (std::vector<std::string>{"A"}));
}

TEST(BlockSection, BlocksWithTheirEntitiesAndXrefPaths) {
    doc::Document d;
    ReadContext ctx;
    LeftOut left;
    RecordList list;
    list.add("BLOCK", groups({{2, "Door"}, {70, "7"}, {1, "c:/x.dwg"}, {10, "1"}}))
        .add("LINE")
        .add("ENDBLK")
        .add("LINE")
        .add("BLOCK", groups({{70, "0"}}))
        .add("ENDBLK");
    std::uint64_t budget = 10;
    const std::vector<BlockRecord> blocks = read_block_section(list.span(), d, ctx, budget, left);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].name, "Door");
    EXPECT_EQ(blocks[0].flags, 4u);
    EXPECT_EQ(blocks[0].entities.size(), 1u);
    EXPECT_EQ(blocks[0].base.x, 1.0);
    EXPECT_EQ(blocks[1].name, "");
    EXPECT_EQ(ctx.xref_paths.at("DOOR"), "c:/x.dwg");
    EXPECT_EQ(left.at("BLOCKS"), 1u);
    EXPECT_FALSE(ctx.current_block);
}

doc::Entity line_on(std::string layer, std::uint64_t h) {
    doc::Entity e;
    e.handle = doc::Handle{h};
    e.common.layer = layer;
    e.kind = doc::Line{};
    return e;
}

TEST(BuildBlocks, SpacesDefinitionsAndLayers) {
    doc::Document d;
    d.layouts.clear();
    d.layouts.push_back(doc::DrawingLayout::named("Layout1", 1));
    d.layouts.push_back(doc::DrawingLayout::named("Sheet B", 2));
    ReadContext ctx;
    ctx.table_block_names.insert("*T3");
    ctx.block_settings["DOOR"] = BlockRecordSettings{4, false};
    ctx.xref_paths["XR"] = "x.dwg";
    LayoutSpaces spaces{{{"*PAPER_SPACE7", "Sheet B"}}, "Layout1"};
    const auto rec = [](std::string name, std::vector<doc::Entity> es, std::uint64_t flags = 0) {
        BlockRecord r;
        r.name = std::move(name);
        r.flags = flags;
        for (doc::Entity& e : es) r.entities.push_back(EntityItem{std::nullopt, false, std::move(e)});
        return r;
    };
    std::vector<BlockRecord> records;
    records.push_back(rec("*Model_Space", {line_on("Walls", 1), line_on("WALLS", 2)}));
    records.push_back(rec("*Paper_Space", {line_on("0", 3)}));
    records.push_back(rec("*Paper_Space7", {line_on("0", 4)}));
    records.push_back(rec("*Paper_Space9", {line_on("0", 5)}));
    records.push_back(rec("*T3", {}));
    records.push_back(rec("*U4", {line_on("Inner", 6)}));
    records.push_back(rec("Door", {line_on("0", 7), line_on("0", 7)}));
    records.push_back(rec("Door", {line_on("0", 8)}));
    records.push_back(rec("DOOR", {}));
    records.push_back(rec("XR", {line_on("0", 9)}, 12));
    records.push_back(rec("_None", {}));
    build_blocks(d, std::move(records), ctx, spaces);

    EXPECT_EQ(d.model.len(), 2u);
    EXPECT_EQ(d.layouts[0].entities.len(), 2u);  // *Paper_Space and the unmapped *Paper_Space9
    EXPECT_EQ(d.layouts[1].entities.len(), 1u);
    std::size_t walls = 0;
    for (const doc::Layer& l : d.layers) walls += doc::text::iequals(l.name, "walls") ? 1 : 0;
    EXPECT_EQ(walls, 1u);
    EXPECT_EQ(d.layer("Inner"), nullptr);  // block entities create no layer
    EXPECT_FALSE(d.blocks.contains("*T3"));
    EXPECT_TRUE(d.blocks.at("*U4")->anonymous);
    EXPECT_EQ(d.blocks.at("Door")->entities.len(), 1u);
    EXPECT_TRUE(d.blocks.at("Door")->entities.get(doc::Handle{8}));
    EXPECT_EQ(d.blocks.at("Door")->units, 4);  // settings are found by upper-cased name
    EXPECT_EQ(d.blocks.at("DOOR")->units, 4);
    EXPECT_EQ(d.blocks.at("*U4")->units, 0);
    EXPECT_TRUE(d.blocks.at("*U4")->explodable);
    EXPECT_FALSE(d.blocks.at("DOOR")->explodable);
    const doc::Block& xr = *d.blocks.at("XR");
    EXPECT_EQ(xr.entities.len(), 0u);
    EXPECT_EQ(xr.xref_path, "x.dwg");
    EXPECT_TRUE(xr.xref_overlay);
    EXPECT_FALSE(d.blocks.contains("_None"));  // the built-in empty arrowhead
}

TEST(BuildBlocks, OldReleasesHaveOneSheet) {
    doc::Document d;
    d.header.set_str("ACADVER", "AC1009");
    d.layouts.clear();
    d.layouts.push_back(doc::DrawingLayout::named("Layout1", 1));
    ReadContext ctx;
    const LayoutSpaces spaces{{}, "Layout1"};
    std::vector<BlockRecord> records(3);
    records[0].name = "$Model_Space";
    records[0].entities.push_back(EntityItem{std::nullopt, false, line_on("0", 1)});
    records[1].name = "$Paper_Space";
    records[1].entities.push_back(EntityItem{std::nullopt, false, line_on("0", 2)});
    records[2].name = "*Paper_Space0";
    records[2].entities.push_back(EntityItem{std::nullopt, false, line_on("0", 3)});
    build_blocks(d, std::move(records), ctx, spaces);
    EXPECT_EQ(d.model.len(), 1u);
    EXPECT_EQ(d.layouts[0].entities.len(), 1u);
    EXPECT_FALSE(d.blocks.contains("$Model_Space"));
    // Kept, not merged into the one sheet, under a name no sheet uses.
    EXPECT_FALSE(d.blocks.contains("*Paper_Space0"));
    ASSERT_TRUE(d.blocks.contains("*U1"));
    EXPECT_EQ(d.blocks.at("*U1")->entities.len(), 1u);
}

TEST(ArrayBinding, ChecksItemsAgainstTheParameters) {
    doc::ArrayParams p;
    p.source = "x";
    p.kind = doc::RectArray{3, 2, 1, 1, 0, 0};
    p.levels = 1;
    const auto inserts = [](std::vector<std::string> names) {
        std::vector<doc::Entity> out;
        for (const std::string& n : names) {
            doc::Entity e;
            doc::Insert i;
            i.block = n;
            e.kind = i;
            out.push_back(e);
        }
        return out;
    };
    const auto bind = [](doc::ArrayParams params, const std::vector<doc::Entity>& es) {
        std::vector<const doc::Entity*> ptrs;
        for (const doc::Entity& e : es) ptrs.push_back(&e);
        const bool ok = bind_array_block(params, ptrs);
        return std::pair(ok, params);
    };
    const auto six = inserts({"Chair", "CHAIR", "Chair", "Chair", "Chair", "Chair"});
    EXPECT_EQ(bind(p, six).second.source, "Chair");
    EXPECT_TRUE(bind(p, six).first);
    EXPECT_FALSE(bind(p, inserts({"Chair", "Chair", "Chair", "Chair", "Chair"})).first);
    EXPECT_FALSE(bind(p, inserts({"Chair", "Stool", "Chair", "Chair", "Chair", "Chair"})).first);
    doc::ArrayParams r = p;
    r.replaced.push_back(doc::ReplacedItem{1, 0, 0, ""});
    const auto replaced = bind(r, inserts({"Chair", "Table", "Chair", "Chair", "Chair", "Chair"}));
    EXPECT_TRUE(replaced.first);
    EXPECT_EQ(replaced.second.replaced[0].block, "Table");
    doc::ArrayParams zero = p;
    zero.kind = doc::RectArray{0, 2, 1, 1, 0, 0};
    EXPECT_FALSE(bind(zero, {}).first);
}

TEST(Arrowheads, NamesAreRecognised) {
    using R = std::optional<std::pair<std::string, std::uint8_t>>;
    EXPECT_EQ(arrowhead_name("_Oblique"), (R{{"_Oblique", 6}}));
    EXPECT_EQ(arrowhead_name("oblique"), (R{{"_Oblique", 6}}));
    EXPECT_EQ(arrowhead_name(" _ArchTick "), (R{{"_ArchTick", 7}}));
    EXPECT_EQ(arrowhead_name("_CLOSEDFILLED"), (R{{"_CLOSEDFILLED", 0}}));
    EXPECT_EQ(arrowhead_name("Filled"), (R{{"_ClosedFilled", 0}}));
    EXPECT_EQ(arrowhead_name("_None"), (R{{"_None", 19}}));
    EXPECT_EQ(arrowhead_name("Door"), std::nullopt);
    EXPECT_EQ(arrowhead_name("   "), std::nullopt);
    EXPECT_TRUE(is_standard_arrowhead("_None", {}));
    const doc::Entity one = line_on("0", 1);
    EXPECT_FALSE(is_standard_arrowhead("_None", {&one}));
    EXPECT_FALSE(is_standard_arrowhead("Door", {}));
}

TEST(Spaces, OwnerLayoutsPlacementAndNumbering) {
    ReadContext ctx;
    ctx.block_names = {{"1F", "*Paper_Space0"}, {"1E", "*Model_Space"}, {"2A", "Door"}};
    const LayoutSpaces spaces{{{"*PAPER_SPACE0", "Sheet"}}, "Layout1"};
    EXPECT_EQ(owner_layout(std::string(" 1f "), false, ctx, spaces), "Sheet");
    EXPECT_EQ(owner_layout(std::string("1E"), true, ctx, spaces), "Layout1");
    EXPECT_EQ(owner_layout(std::nullopt, false, ctx, spaces), std::nullopt);
    EXPECT_EQ(owner_layout(std::string("2A"), false, ctx, spaces), std::nullopt);
    EXPECT_EQ(owner_layout(std::string("77"), true, ctx, spaces), "Layout1");

    doc::Document d;
    d.layouts.clear();
    for (const char* n : {"Layout1", "Sheet", "Two", "Three"}) d.layouts.push_back(doc::DrawingLayout::named(n, 1));
    const auto vp = [](std::uint64_t h, std::uint32_t id) {
        doc::Entity e;
        e.handle = doc::Handle{h};
        doc::Viewport v;
        v.id = id;
        e.kind = v;
        return e;
    };
    std::vector<EntityItem> items;
    const auto put = [&](std::string owner, doc::Entity e) { items.push_back(EntityItem{owner, false, std::move(e)}); };
    put("1F", vp(1, 0));
    put("1F", vp(2, 0));
    put("1F", vp(3, 0));
    items.push_back(EntityItem{std::nullopt, true, line_on("NewLayer", 4)});
    items.push_back(EntityItem{std::nullopt, false, line_on("0", 5)});
    items.push_back(EntityItem{std::string("1F"), false, line_on("", 10)});
    place_entities(d, std::move(items), ctx, spaces);
    EXPECT_TRUE(std::any_of(d.layers.begin(), d.layers.end(), [](const doc::Layer& l) { return l.name.empty(); }));
    d.layouts[2].entities.insert(vp(6, 0));
    d.layouts[2].entities.insert(vp(7, 5));
    d.layouts[3].entities.insert(vp(8, 2));
    d.layouts[3].entities.insert(vp(9, 0));
    number_viewports(d, ctx, spaces);
    const auto id = [&](std::size_t layout, std::uint64_t h) {
        return kind_if<doc::Viewport>((*d.layouts[layout].entities.get(doc::Handle{h}))->kind)->id;
    };
    EXPECT_EQ(id(1, 1), 1u);
    EXPECT_EQ(id(1, 3), 3u);
    EXPECT_EQ(d.layouts[1].entities.len(), 4u);
    EXPECT_EQ(id(2, 6), 1u);
    EXPECT_EQ(id(2, 7), 5u);
    EXPECT_EQ(id(3, 9), 0u);
    EXPECT_EQ(d.layouts[0].entities.len(), 1u);
    EXPECT_EQ(d.model.len(), 1u);
    EXPECT_NE(d.layer("NewLayer"), nullptr);

    ReadContext noted = ctx;
    noted.paper_viewports.push_back(PaperViewportNote{std::nullopt, false, std::string("*PAPER_SPACE0")});
    EXPECT_EQ(noted_viewport_layouts(noted.paper_viewports, noted, spaces), (std::set<std::string>{"Sheet"}));
}

TEST(DimensionAssociations, FollowTheReferencedGeometry) {
    doc::Document d;
    const auto add = [&](std::uint64_t h, doc::EntityKind k) {
        d.model.insert(doc::Entity{doc::Handle{h}, doc::Common{}, std::move(k)});
    };
    add(0x10, doc::Line{{0, 0, 0}, {10, 0, 0}});
    add(0x11, doc::Circle{{0, 0, 0}, 1});
    doc::LwPolyline tri;
    tri.vertices = {{{0, 0}, 0, 0, 0}, {{1, 0}, 0, 0, 0}, {{0, 1}, 0, 0, 0}};
    tri.closed = true;
    add(0x12, tri);
    doc::Dimension lin;
    add(0x20, lin);
    doc::Dimension rad;
    rad.kind.value = doc::DimKind::Radius{};
    rad.p15 = {0, -1, 0};
    add(0x21, rad);
    doc::Dimension poly;
    add(0x22, poly);

    const auto assoc_of = [&](std::uint64_t h) { return kind_if<doc::Dimension>(d.entity(doc::Handle{h})->kind)->assoc; };
    read_dimension_associations(d, groups({{100, "AcDbDimAssoc"}, {330, "20"}, {90, "2"}, {1, "AcDbOsnapPointRef"},
                                           {72, "1"}, {331, "10"}, {10, "6"}, {20, "0"}}));
    ASSERT_EQ(assoc_of(0x20).size(), 1u);
    EXPECT_EQ(assoc_of(0x20)[0].point, "p14");
    EXPECT_EQ(assoc_of(0x20)[0].snap, (doc::DimSnap{doc::DimSnap::End{}}));

    read_dimension_associations(d, groups({{100, "AcDbDimAssoc"}, {330, "21"}, {1, "AcDbOsnapPointRef"}, {72, "4"},
                                           {331, "11"}}));
    ASSERT_EQ(assoc_of(0x21).size(), 2u);
    EXPECT_EQ(assoc_of(0x21)[0].snap, (doc::DimSnap{doc::DimSnap::Center{}}));
    EXPECT_NEAR(std::get<doc::DimSnap::OnCircle>(assoc_of(0x21)[1].snap.value).angle, 3 * kPi / 2, 1e-12);

    read_dimension_associations(d, groups({{100, "AcDbDimAssoc"}, {330, "22"}, {90, "3"}, {1, "AcDbOsnapPointRef"},
                                           {72, "1"}, {331, "12"}, {91, "3"}, {73, "2"}}));
    ASSERT_EQ(assoc_of(0x22).size(), 1u);
    EXPECT_EQ(assoc_of(0x22)[0].snap, (doc::DimSnap{doc::DimSnap::Vertex{0}}));
    // Associations already held are kept.
    read_dimension_associations(d, groups({{330, "22"}, {90, "1"}, {1, "AcDbOsnapPointRef"}, {72, "2"}, {331, "10"}}));
    EXPECT_EQ(assoc_of(0x22)[0].snap, (doc::DimSnap{doc::DimSnap::Vertex{0}}));
}

TEST(Multileader, ParsesBuildsAndResolves) {
    const auto gs = groups({{100, "AcDbMLeader"}, {340, "5A"}, {300, "CONTEXT_DATA{"}, {304, "Note"}, {340, "1c"},
                            {302, "LEADER{"}, {10, "5"}, {20, "5"}, {30, "0"}, {304, "LEADER_LINE{"}, {20, "9"},
                            {10, "0"}, {20, "0"}, {10, "4"}, {20, "4"}, {305, "}"}, {303, "}"}, {302, "LEADER{"},
                            {10, "9"}, {20, "9"}, {304, "LEADER_LINE{"}, {10, "10"}, {20, "10"}, {305, "}"}, {303, "}"},
                            {290, "1"}, {301, "}"}, {330, "AB"}, {302, "val"}});
    doc::MLeader m = build_mleader(gs);
    ASSERT_EQ(m.leaders.size(), 2u);
    EXPECT_EQ(m.leaders[0], (std::vector<doc::Vec3>{{0, 0, 0}, {4, 4, 0}}));
    EXPECT_EQ(m.leaders[1], (std::vector<doc::Vec3>{{10, 10, 0}, {9, 9, 0}}));
    EXPECT_EQ(m.landing, (doc::Vec3{5, 5, 0}));
    ASSERT_TRUE(m.text);
    EXPECT_EQ(m.text->insert, (doc::Vec3{5, 5, 0}));
    EXPECT_EQ(m.text->height, 0.18);
    const MLeaderRefs refs = resolve_mleader(gs, m, {{"1C", "Romans"}}, {});
    EXPECT_EQ(m.text->style, "Romans");
    EXPECT_EQ(refs.style, "5A");
    ASSERT_EQ(refs.attributes.size(), 1u);
    EXPECT_EQ(refs.attributes[0], (std::pair<std::string, std::string>{"AB", "val"}));

    doc::MLeader none = build_mleader(groups({{170, "0"}, {300, "CONTEXT_DATA{"}, {302, "LEADER{"},
                                              {304, "LEADER_LINE{"}, {10, "1"}, {305, "}"}}));
    EXPECT_TRUE(none.leaders.empty());
    doc::MLeader block = build_mleader(groups({{172, "1"}, {344, "0"}, {300, "CONTEXT_DATA{"}, {341, "0"}}));
    ASSERT_TRUE(block.block);
    resolve_mleader(groups({{172, "1"}, {344, "0"}, {300, "CONTEXT_DATA{"}, {341, "0"}}), block, {}, {});
    EXPECT_FALSE(block.block);
    std::vector<dxf::Group> many = groups({{300, "CONTEXT_DATA{"}});
    for (int i = 0; i < 300; ++i) {
        many.push_back(testing::g(302, "LEADER{"));
        many.push_back(testing::g(303, "}"));
    }
    EXPECT_EQ(parse_mleader(many).leaders.size(), 256u);
}

TEST(Multileader, NotesGiveStylesAndAttributes) {
    doc::Document d;
    doc::Block tag = doc::Block::named("Tag");
    doc::AttDef def;
    def.tag = "NUM";
    tag.entities.insert(doc::Entity{doc::Handle{0x40}, doc::Common{}, def});
    tag.entities.insert(doc::Entity{doc::Handle{0x41}, doc::Common{}, doc::Line{}});
    d.insert_block(doc::make_shared_record<doc::Block>(std::move(tag)));
    doc::MLeader m;
    m.style = "Standard";
    doc::Insert ins;
    ins.block = "Tag";
    m.block = ins;
    d.model.insert(doc::Entity{doc::Handle{0x50}, doc::Common{}, m});
    resolve_mleader_notes(d, {MLeaderNote{doc::Handle{0x50}, {{"40", "7"}, {"41", "x"}}, std::string("99")}},
                          {{"99", "Callout"}});
    const doc::MLeader& got = *kind_if<doc::MLeader>(d.entity(doc::Handle{0x50})->kind);
    EXPECT_EQ(got.style, "Callout");
    ASSERT_EQ(got.block->attribs.size(), 1u);
    EXPECT_EQ(got.block->attribs[0].tag, "NUM");
    EXPECT_EQ(got.block->attribs[0].text.value, "7");
}

}  // namespace
}  // namespace plandrix::io::dxf_read
