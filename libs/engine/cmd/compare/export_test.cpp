#include "engine/cmd/compare/export.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/session.hpp"

namespace plandrix::engine::cmd::compare {
namespace {

using nlohmann::json;
using doc::Vec3;

const doc::Color kCurrent = doc::Color::true_color(kCurrentColour);
const doc::Color kCompared = doc::Color::true_color(kComparedColour);
const doc::Color kCommon = doc::Color::index(kCommonColourIndex);

doc::Line line(double x0, double y0, double x1, double y1) { return doc::Line{Vec3{x0, y0, 0}, Vec3{x1, y1, 0}}; }

doc::Handle add(doc::Document& d, doc::EntityKind kind, std::string layer = "0") {
    doc::Common common;
    common.layer = layer;
    return *d.add_entity(doc::Space::model(), common, std::move(kind));
}

void define(doc::Document& d, std::string name, std::vector<doc::EntityKind> content, std::uint64_t first = 0x900) {
    doc::Block block = doc::Block::named(std::move(name));
    for (auto& k : content) block.entities.insert(doc::Entity{doc::Handle{first++}, {}, std::move(k)});
    d.insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
}

doc::Insert ref(std::string block) {
    doc::Insert i;
    i.block = std::move(block);
    return i;
}

const doc::ObjectGroup* group(const doc::Document& d, std::string_view name) {
    for (const auto& g : d.groups)
        if (g.name == name) return &g;
    return nullptr;
}

TEST(CompareRecords, ColourCodesAreStripped) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"\\C1;\\PNext", "\\PNext"},
        {"one\\c255;two", "onetwo"},
        {"\\\\C1;", "\\\\C1;"},
        {"keep\\C3 no end", "keep"},
        {"end\\", "end\\"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_colour_codes(c.in), c.out) << c.in;
}

TEST(CompareRecords, GroupWordsAndCopies) {
    EXPECT_EQ(overlay_group(kCurrent), "CURRENT");
    EXPECT_EQ(overlay_group(kCompared), "COMPARED");
    EXPECT_EQ(overlay_group(doc::Color::index(3)), "COMMON");

    doc::Document d = doc::Document::new_metric();
    d.handle_seed = 0x500;
    doc::Hatch hatch;
    hatch.associative = true;
    hatch.loops.push_back(doc::HatchLoop{{}, true, {doc::Handle{0x42}}});
    const doc::Entity source{doc::Handle{0x10}, {}, hatch};
    const doc::Entity a = copy_entity(d, source, {});
    const doc::Entity b = copy_entity(d, doc::Entity{doc::Handle{0x11}, {}, ref("door")}, {{"DOOR", "DOOR_2"}});
    EXPECT_EQ(a.handle.value, 0x500u);
    EXPECT_EQ(b.handle.value, 0x501u);
    EXPECT_FALSE(doc::get_if<doc::Hatch>(&a.kind)->associative);
    EXPECT_TRUE(doc::get_if<doc::Hatch>(&a.kind)->loops[0].sources.empty());
    EXPECT_TRUE(doc::get_if<doc::Hatch>(&source.kind)->associative);
    EXPECT_EQ(doc::get_if<doc::Insert>(&b.kind)->block, "DOOR_2");

    d.handle_seed = doc::Document::kExhaustedSeed;
    EXPECT_EQ(copy_entity(d, source, {}).handle.value, doc::Document::kExhaustedSeed);
    EXPECT_EQ(copy_entity(d, source, {}).handle.value, doc::Document::kExhaustedSeed);
}

TEST(CompareRecolour, BlockCopiesPerGroupWithFreeNames) {
    doc::Document d = doc::Document::new_metric();
    define(d, "Door", {line(0, 0, 1, 0)});
    define(d, "COMPARE_CURRENT_Door_x", {});
    define(d, "*D7", {line(0, 0, 2, 0)}, 0x950);
    define(d, "*U1", {line(0, 0, 3, 0)}, 0x960);
    doc::Block xref = doc::Block::named("Site");
    xref.xref_path = "site.dxf";
    d.insert_block(doc::make_shared_record<doc::Block>(xref));
    RecolourContext context;

    EXPECT_EQ(recolour_block(d, "Door", kCurrent, context, 0), "COMPARE_CURRENT_Door");
    EXPECT_EQ(recolour_block(d, "DOOR", kCurrent, context, 0), "COMPARE_CURRENT_Door");
    EXPECT_EQ(recolour_block(d, "Door", kCompared, context, 0), "COMPARE_COMPARED_Door");
    const auto copy = d.find_block("COMPARE_CURRENT_Door");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->entities.iter().begin()->common.color, kCurrent);

    EXPECT_EQ(recolour_block(d, "*D7", kCurrent, context, 0), "*D1");
    EXPECT_TRUE(d.find_block("*D1")->anonymous);
    EXPECT_EQ(recolour_block(d, "*U1", kCompared, context, 0), "COMPARE_COMPARED_U1");
    EXPECT_FALSE(d.find_block("COMPARE_COMPARED_U1")->anonymous);
    EXPECT_EQ(recolour_block(d, "Site", kCurrent, context, 0), std::nullopt);
    EXPECT_FALSE(context.blocks_kept);

    doc::Document taken = doc::Document::new_metric();
    define(taken, "Door", {});
    define(taken, "COMPARE_CURRENT_Door", {});
    RecolourContext fresh;
    EXPECT_EQ(recolour_block(taken, "Door", kCurrent, fresh, 0), "COMPARE_CURRENT_Door_2");
}

TEST(CompareRecolour, DeepNestingKeepsTheInnermostBlocks) {
    doc::Document d = doc::Document::new_metric();
    // B0 holds a reference to B1, … B16 holds a line.
    for (int i = 0; i <= 16; ++i) {
        std::vector<doc::EntityKind> content;
        content.push_back(i < 16 ? doc::EntityKind(ref(fmt::format("B{}", i + 1))) : doc::EntityKind(line(0, 0, 1, 1)));
        define(d, fmt::format("B{}", i), std::move(content), 0x1000 + 0x10 * static_cast<std::uint64_t>(i));
    }
    RecolourContext context;
    EXPECT_EQ(recolour_block(d, "B0", kCurrent, context, 0), "COMPARE_CURRENT_B0");
    EXPECT_TRUE(context.blocks_kept);
    const auto deepest = d.find_block("COMPARE_CURRENT_B15");
    ASSERT_TRUE(deepest);
    EXPECT_EQ(doc::get_if<doc::Insert>(&deepest->entities.iter().begin()->kind)->block, "B16");
    EXPECT_FALSE(d.find_block("COMPARE_CURRENT_B16"));
}

TEST(CompareRecolour, ObjectsTakeTheColourThroughout) {
    doc::Document d = doc::Document::new_metric();
    RecolourContext context;
    doc::Table table;
    doc::TableCell cell;
    cell.text = "\\C1;red";
    table.cells = {{cell}};
    doc::Entity t{doc::Handle{1}, {}, table};
    recolour_entity(d, t, kCommon, context, 0);
    EXPECT_EQ(t.common.color, kCommon);
    const auto* recoloured = doc::get_if<doc::Table>(&t.kind);
    EXPECT_EQ(recoloured->style, "COMPARE_COMMON_Standard");
    EXPECT_EQ(recoloured->cells[0][0].text, "red");
    const doc::TableStyle& style = d.table_styles.back();
    ASSERT_GE(style.cell_styles.size(), 3u);
    EXPECT_EQ(style.cell_styles[0].name, "Title");
    EXPECT_EQ(style.cell_styles[2].name, "Data");
    EXPECT_TRUE(style.cell_styles[1].text_color.is_by_block());

    doc::Dimension dim;
    dim.overrides["dimLineColor"] = 1;
    dim.overrides["dimclrt"] = 2;
    dim.overrides["DIMTXT"] = 3;
    doc::Entity de{doc::Handle{2}, {}, dim};
    recolour_entity(d, de, kCurrent, context, 0);
    const auto& overrides = doc::get_if<doc::Dimension>(&de.kind)->overrides;
    EXPECT_EQ(overrides.size(), 4u);
    EXPECT_EQ(overrides.at("DIMCLRD"), doc::Color::by_block().serialize());
    EXPECT_EQ(overrides.at("DIMTXT"), 3);
    EXPECT_FALSE(doc::get_if<doc::Dimension>(&de.kind)->block.has_value());
}

TEST(CompareGroups, PlacesOneSideUnderAFreeName) {
    doc::Document d = doc::Document::new_metric();
    RecolourContext context;
    const std::uint64_t seed = d.handle_seed;
    EXPECT_EQ(add_group(d, "COMPARE_CURRENT", {}, {}, std::nullopt, context), "COMPARE_CURRENT");
    EXPECT_TRUE(d.groups.empty());
    EXPECT_EQ(d.handle_seed, seed);

    d.groups.push_back(doc::ObjectGroup{"compare_current", "", {}, true});
    doc::Document other = doc::Document::new_metric();
    std::vector<OverlayEntity> objects;
    for (const char* layer : {"Walls", "Walls", "defpoints"}) {
        const doc::Handle h = add(other, line(0, 0, 1, 1), layer);
        objects.push_back(OverlayEntity{*other.model.get(h), kCompared});
    }
    const std::size_t layers = d.layers.size();
    EXPECT_EQ(add_group(d, "COMPARE_CURRENT", objects, {}, std::nullopt, context), "COMPARE_CURRENT_2");
    EXPECT_EQ(d.layers.size(), layers + 1);
    EXPECT_EQ(d.layers.back().name, "Walls");
    const doc::ObjectGroup* g = group(d, "COMPARE_CURRENT_2");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->members.size(), 3u);
    EXPECT_EQ(d.model.get(g->members[0])->get()->common.color, kCompared);
}

class CompareExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc::Document a = doc::Document::new_metric();
        define(a, "DOOR", {line(0, 0, 1, 0)});
        same_ = add(a, line(0, 0, 10, 0));
        moved_ = add(a, line(0, 5, 10, 5));
        door_ = add(a, ref("DOOR"));
        b_ = a;
        ASSERT_TRUE(b_.model.update(moved_, [](doc::Entity& e) { doc::get_if<doc::Line>(&e.kind)->b.x = 20; }));
        session_.open_document(a, "plan.dxf", std::nullopt);
    }
    json ok(std::string_view name, const json& params) {
        auto r = session_.run_command_json(name, params);
        EXPECT_TRUE(r) << r.error().message();
        return r ? *r : json();
    }
    void compare_with(const doc::Document& other, std::string title) {
        const std::size_t current = session_.current;
        session_.open_document(other, std::move(title), std::nullopt);
        session_.current = current;
        ok("compare", json{{"document", session_.documents.size() - 1}});
    }
    Session session_;
    doc::Document b_;
    doc::Handle same_, moved_, door_;
};

TEST_F(CompareExportTest, OverlaysBothSidesInANewModifiedDrawing) {
    compare_with(b_, "plan_rev2.dwg");
    const json r = ok("compareexport", json::object());
    EXPECT_EQ(r["title"], "compare_plan vs plan_rev2.dwg");
    EXPECT_EQ(r["current"], "COMPARE_CURRENT");
    EXPECT_EQ(r["compared"], "COMPARE_COMPARED");
    EXPECT_EQ(r["counts"], (json{{"current", 3}, {"compared", 1}}));
    EXPECT_EQ(r["truncated"], false);
    EXPECT_EQ(r["message"], "The comparison was exported to the new drawing compare_plan vs plan_rev2.dwg.");
    ASSERT_EQ(r["index"], session_.current);
    const DocumentEntry& entry = *session_.current_document();
    EXPECT_NE(entry.model, entry.saved_model);
    EXPECT_FALSE(entry.path.has_value());

    const doc::Document& out = *entry.model;
    const doc::ObjectGroup* current = group(out, "COMPARE_CURRENT");
    const doc::ObjectGroup* compared = group(out, "COMPARE_COMPARED");
    ASSERT_TRUE(current && compared);
    std::vector<doc::Color> colours;
    for (doc::Handle h : current->members) colours.push_back(out.model.get(h)->get()->common.color);
    EXPECT_EQ(colours, (std::vector<doc::Color>{kCommon, kCurrent, kCommon}));
    EXPECT_EQ(out.model.get(compared->members[0])->get()->common.color, kCompared);
    // No object keeps the handle it had.
    for (doc::Handle h : current->members) EXPECT_NE(h, same_);

    // The new drawing does not own the comparison.
    auto again = session_.run_command_json("compareexport", json::object());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "invalid parameters for `compareexport`: no comparison: run COMPARE first");
}

TEST_F(CompareExportTest, NoDifferencesMakeOnlyTheCurrentGroup) {
    compare_with(*session_.documents[0].model, "copy");
    const json r = ok("compareexport", json::object());
    EXPECT_EQ(r["counts"], (json{{"current", 3}, {"compared", 0}}));
    EXPECT_EQ(r["title"], "compare_plan vs copy.dwg");
    const doc::Document& out = *session_.current_document()->model;
    EXPECT_EQ(out.groups.size(), 1u);
    EXPECT_EQ(r["compared"], "COMPARE_COMPARED");
}

TEST_F(CompareExportTest, ADifferingBlockIsCopiedUnderANewName) {
    define(b_, "DOOR", {line(0, 0, 5, 0)});
    ASSERT_TRUE(b_.model.update(door_, [](doc::Entity& e) { doc::get_if<doc::Insert>(&e.kind)->block = "door"; }));
    ASSERT_TRUE(b_.model.update(door_, [](doc::Entity& e) { doc::get_if<doc::Insert>(&e.kind)->insert.x = 1; }));
    compare_with(b_, "rev");
    ok("compareexport", json::object());
    const doc::Document& out = *session_.current_document()->model;
    const auto copied = out.find_block("DOOR_2");
    ASSERT_TRUE(copied);
    EXPECT_EQ(doc::get_if<doc::Line>(&copied->entities.iter().begin()->kind)->b.x, 5);
    // The other side's reference shows the copy, recoloured for its group.
    const doc::ObjectGroup* compared = group(out, "COMPARE_COMPARED");
    ASSERT_NE(compared, nullptr);
    bool found = false;
    for (doc::Handle h : compared->members)
        if (const auto* insert = doc::get_if<doc::Insert>(&out.model.get(h)->get()->kind)) {
            EXPECT_EQ(insert->block, "COMPARE_COMPARED_DOOR_2");
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(CompareExportTest, BlocksOnlyTheOtherDrawingHasComeAlongWithWhatTheyNest) {
    define(b_, "WINDOW", {ref("FRAME"), line(0, 0, 1, 1)}, 0x2000);
    define(b_, "FRAME", {line(0, 0, 2, 2)}, 0x2100);
    // The current drawing holds *U1 to *U7; the other's *U5 differs.
    for (int i = 1; i <= 7; ++i) define(doc::make_mut(session_.documents[0].model), fmt::format("*U{}", i), {});
    define(b_, "*U5", {line(0, 0, 9, 9)}, 0x2200);
    add(b_, ref("WINDOW"));
    add(b_, ref("*U5"));
    compare_with(b_, "rev");
    const json r = ok("compareexport", json::object());
    EXPECT_EQ(r["counts"]["compared"], 3);
    const doc::Document& out = *session_.current_document()->model;
    ASSERT_TRUE(out.find_block("WINDOW"));
    ASSERT_TRUE(out.find_block("FRAME"));
    const auto u8 = out.find_block("*U8");
    ASSERT_TRUE(u8);
    EXPECT_EQ(doc::get_if<doc::Line>(&u8->entities.iter().begin()->kind)->b.x, 9);
}

TEST_F(CompareExportTest, RelativeFilePathsBecomeAbsoluteOnlyInTheNewDrawing) {
    doc::Image image;
    image.path = "img/a.png";
    define(doc::make_mut(session_.documents[0].model), "LOGO", {image}, 0x3000);
    session_.documents[0].path = "/work/plan.dxf";
    compare_with(b_, "rev");
    ok("compareexport", json::object());
    const auto path_in = [](const doc::Document& d) {
        return doc::get_if<doc::Image>(&d.find_block("LOGO")->entities.iter().begin()->kind)->path;
    };
    EXPECT_EQ(path_in(*session_.current_document()->model), "/work/img/a.png");
    EXPECT_EQ(path_in(*session_.documents[0].model), "img/a.png");
}

TEST(CompareExportNames, StemsAndFolders) {
    const struct {
        std::string name, stem;
    } stems[] = {{"plan.dxf", "plan"}, {"Drawing1", "Drawing1"}, {"a.b.c.dxf", "a.b.c"},
                 {".hidden", ".hidden"}, {"C:\\work\\site.dwg", "site"}, {"", ""}, {"up/..", "up/.."}};
    for (const auto& c : stems) EXPECT_EQ(name_stem(c.name), c.stem) << c.name;
    EXPECT_EQ(drawing_folder(std::nullopt), std::nullopt);
    EXPECT_EQ(drawing_folder(std::string("/work/plan.dxf")), "/work");
    EXPECT_EQ(drawing_folder(std::string("plan.dxf")), std::filesystem::current_path().string());
    EXPECT_EQ(drawing_folder(std::string("/")), std::nullopt);
}

}  // namespace
}  // namespace plandrix::engine::cmd::compare
