#include "engine/audit.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/cow.hpp"
#include "doc/document.hpp"

namespace plandrix::engine {
namespace {

using doc::Document;
using doc::Entity;
using doc::Handle;
using ::testing::ElementsAre;

Entity object(std::uint64_t h, doc::EntityKind kind, std::string layer = "0") {
    Entity e{Handle{h}, {}, std::move(kind)};
    e.common.layer = std::move(layer);
    return e;
}

doc::Line line(double x) { return doc::Line{{x, 0, 0}, {x + 1, 0, 0}}; }

doc::Store& block(Document& d, const std::string& name) {
    if (!d.blocks.contains(name)) d.insert_block(doc::make_shared_record<doc::Block>(doc::Block::named(name)));
    return doc::make_mut(d.blocks.find(name)->second).entities;
}

doc::Insert ref(std::string name) {
    doc::Insert r;
    r.block = std::move(name);
    return r;
}

std::vector<std::string> lines_of(const std::vector<AuditIssue>& issues) {
    std::vector<std::string> out;
    for (const AuditIssue& i : issues) out.push_back(audit::issue_line(i, true));
    return out;
}

std::vector<std::uint64_t> handles_of(const doc::Store& s) {
    std::vector<std::uint64_t> out;
    for (const Entity& e : s.iter()) out.push_back(e.handle.value);
    return out;
}

TEST(Audit, NewDrawingHasNoFindings) {
    Document d;
    d.model.insert(object(0x100, line(0)));
    d.handle_seed = 0x101;
    EXPECT_TRUE(audit::check_drawing(d).empty());
}

TEST(Audit, TablesAndHeaderAreRepairedInOrder) {
    Document d;
    d.layers.erase(d.layers.begin());  // "0"
    std::erase_if(d.linetypes, [](const doc::Linetype& l) { return l.name == "ByBlock" || l.name == "Continuous"; });
    d.text_styles.front().name = "STANDARD";  // still counts as Standard
    d.layers.push_back(doc::Layer::named("Lt"));
    d.layers.back().linetype = "continuous";  // exists ignoring case once recreated
    d.layers.push_back(doc::Layer::named("Gone"));
    d.layers.back().linetype = "DASHED";
    d.dim_styles.front().text_style = "Notes";
    d.header.set_str("CLAYER", "Walls");
    d.header.set("CELTYPE", doc::HeaderValue{doc::HeaderValue::Int{5}});
    d.header.set_str("TEXTSTYLE", "standard");
    d.model.insert(object(0x1F, line(0)));
    d.handle_seed = 0x1F;

    const auto issues = audit::check_drawing(d);
    EXPECT_THAT(lines_of(issues),
                ElementsAre("tables: the layer \"0\" is missing (recreated with default properties)",
                            "tables: the linetype \"ByBlock\" is missing (recreated with default properties)",
                            "tables: the linetype \"Continuous\" is missing (recreated with default properties)",
                            "tables: layer \"Gone\" uses linetype \"DASHED\", which doesn't exist (set to Continuous)",
                            "tables: dimension style \"Standard\" uses text style \"Notes\", which doesn't exist "
                            "(set to Standard)",
                            "header: the current layer (CLAYER) is \"Walls\", which doesn't exist (set to 0)",
                            "header: the current linetype (CELTYPE) is a value that is not a name, which doesn't "
                            "exist (set to ByLayer)",
                            "header: the next handle (1F) is not above the largest one in use (1F) (moved past it)"));
    EXPECT_EQ(issues[0].kind, "missingTableEntry");
    EXPECT_EQ(d.layers.front().name, "0");
    EXPECT_EQ(d.linetypes[d.linetypes.size() - 2].name, "ByBlock");
    EXPECT_EQ(d.linetypes.back().description, "Solid line");
    EXPECT_EQ(d.layers.back().linetype, "Continuous");
    EXPECT_EQ(d.dim_styles.front().text_style, "Standard");
    EXPECT_EQ(d.header.get_str("CELTYPE", ""), "ByLayer");
    EXPECT_EQ(d.handle_seed, 0x20u);
    // A repaired drawing audits clean.
    EXPECT_TRUE(audit::check_drawing(d).empty());
}

TEST(Audit, GeometryAndHandles) {
    Document d;
    doc::Ellipse flat;
    flat.major = {1, 0, 0};
    flat.ratio = 0;
    d.model.insert(object(0x10, doc::Circle{{0, 0, 0}, 0}));
    d.model.insert(object(0x11, doc::Arc{{0, 0, 0}, std::nan(""), 0, 1}));
    d.model.insert(object(0x12, doc::Line{{1, 2, 3}, {1, 2, 3}}));
    d.model.insert(object(0x13, doc::Line{{1, 2, 0}, {1, 2, 5}}));
    d.model.insert(object(0x14, flat));
    d.model.insert(object(0x2A, line(0)));
    block(d, "B").insert(object(0x2A, doc::Circle{{0, 0, 0}, 1}));
    block(d, "B").insert(object(0x50, line(1)));
    block(d, "Door").insert(object(0, line(2)));
    block(d, "Door").insert(object(0x60, line(3)));
    d.handle_seed = 0x100;

    const auto issues = audit::check_drawing(d);
    EXPECT_THAT(lines_of(issues),
                ElementsAre("Model: object 10: Circle has no radius (removed)",
                            "Model: object 11: Arc has infinite or undefined numbers (removed)",
                            "Model: object 12: Line has zero length (removed)",
                            "Model: object 14: Ellipse has no size (removed)",
                            "block B: object 2A: Circle has the same handle as another object (given a new handle)",
                            "block Door: object 0: Line has no handle (given a new handle)"));
    EXPECT_EQ(issues[4].kind, "duplicateHandle");
    EXPECT_THAT(handles_of(d.model), ElementsAre(0x13, 0x2A));
    // Renumbered objects go last in their space with fresh handles.
    EXPECT_THAT(handles_of(d.blocks.at("B")->entities), ElementsAre(0x50, 0x100));
    EXPECT_THAT(handles_of(d.blocks.at("Door")->entities), ElementsAre(0x60, 0x101));
    EXPECT_EQ(d.handle_seed, 0x102u);
}

TEST(Audit, AnExhaustedSeedGivesOutNoHandle) {
    Document d;
    d.model.insert(object(Document::kExhaustedSeed, line(0)));
    block(d, "B").insert(object(Document::kExhaustedSeed, line(1)));
    block(d, "C").insert(object(Document::kExhaustedSeed, line(2)));
    const auto issues = audit::check_drawing(d);
    ASSERT_EQ(issues.size(), 3u);  // the seed, then two clashes
    EXPECT_EQ(d.handle_seed, Document::kExhaustedSeed);
    for (std::size_t i : {1u, 2u}) EXPECT_EQ(issues[i].fix, "left as it was: no free handle is left");
    // Nothing was dropped and no second object took the all-ones handle.
    EXPECT_EQ(d.blocks.at("B")->entities.len(), 1u);
    EXPECT_EQ(d.blocks.at("C")->entities.len(), 1u);
}

TEST(Audit, EditsTouchOnlyTheRecordTheyWereMadeFor) {
    Document d;
    const Entity original = object(0x40, doc::Circle{{0, 0, 0}, 0});
    d.model.insert(original);
    const doc::Shared<Entity> visited = *d.model.get(Handle{0x40});
    // Another record with the same handle has taken its place since.
    d.model.insert(object(0x40, line(0)));
    const auto applied = audit::apply_space_edits(d, audit::AuditSpace{audit::AuditSpace::Model{}},
                                                  {{audit::SpaceEdit::Kind::Remove, visited, std::nullopt}});
    EXPECT_THAT(applied, ElementsAre(false));
    EXPECT_EQ(d.model.len(), 1u);
}

TEST(Audit, MissingBlocksAndLayers) {
    Document d;
    d.model.insert(object(0x100, ref("Window"), "Walls"));
    d.model.insert(object(0x101, ref("Window"), "WALLS"));
    block(d, "B").insert(object(0x102, ref("*U3"), "   "));
    d.handle_seed = 0x200;
    const auto issues = audit::check_drawing(d);
    EXPECT_THAT(lines_of(issues),
                ElementsAre("tables: 1 block reference to \"*U3\", which has no definition "
                            "(created an empty block definition)",
                            "tables: 2 block references to \"Window\", which has no definition "
                            "(created an empty block definition)",
                            "tables: layer \"Walls\" is used by objects but doesn't exist (created with default properties)",
                            "block B: 1 object uses layer no name, which doesn't exist (put on layer 0)"));
    EXPECT_TRUE(d.blocks.at("*U3")->anonymous);
    EXPECT_FALSE(d.blocks.at("Window")->anonymous);
    EXPECT_EQ(d.layers.back().name, "Walls");
    EXPECT_EQ(d.blocks.at("B")->entities.get(Handle{0x102})->get()->common.layer, "0");
}

TEST(Audit, ReferencesAreTalliedAndRepaired) {
    Document d;
    doc::Text old;
    old.style = "Old";
    doc::Text notes;
    notes.style = "notes";
    d.text_styles.push_back(doc::TextStyle::standard());
    d.text_styles.back().name = "Notes";
    d.model.insert(object(0x100, old));
    d.model.insert(object(0x101, notes));
    Entity dashed = object(0x102, line(0));
    dashed.common.linetype = "BYBLOCK";
    d.model.insert(dashed);
    doc::Dimension dim;
    dim.style = "Standard";
    dim.block = "*D5";
    dim.assoc = {{"p13", Handle{0x999}, {}}, {"p14", Handle{0x102}, {}}};
    d.model.insert(object(0x103, dim));
    doc::Viewport vp;
    vp.clip = Handle{0x104};
    vp.frozen_layers = {"0", "Nope"};
    d.layouts[0].entities.insert(object(0x104, vp));
    block(d, "B").insert(object(0x105, old));
    block(d, "B").insert(object(0x106, old));
    d.handle_seed = 0x200;

    const auto issues = audit::check_drawing(d);
    EXPECT_THAT(lines_of(issues),
                ElementsAre("Model: object 103: dimension's block \"*D5\" doesn't exist (the dimension draws itself again)",
                            "Model: object 103: dimension is associated with an object that doesn't exist "
                            "(association removed)",
                            "layout Layout1: object 104: viewport lists layer settings for layers that don't exist "
                            "(those entries removed)",
                            "layout Layout1: object 104: viewport's clip boundary doesn't exist "
                            "(the viewport is rectangular again)",
                            "Model: 3 objects use text style \"Old\", which doesn't exist (set to Standard)"));
    const auto& kept_dim = doc::get<doc::Dimension>(d.model.get(Handle{0x103})->get()->kind);
    EXPECT_FALSE(kept_dim.block.has_value());
    ASSERT_EQ(kept_dim.assoc.size(), 1u);
    EXPECT_EQ(doc::get<doc::Text>(d.model.get(Handle{0x101})->get()->kind).style, "notes");
    EXPECT_EQ(doc::get<doc::Text>(d.blocks.at("B")->entities.get(Handle{0x106})->get()->kind).style, "Standard");
    const auto& kept_vp = doc::get<doc::Viewport>(d.layouts[0].entities.get(Handle{0x104})->get()->kind);
    EXPECT_THAT(kept_vp.frozen_layers, ElementsAre("0"));
    EXPECT_FALSE(kept_vp.clip.has_value());
}

TEST(Audit, TallyOrderAndFixesByKindWord) {
    Document d;
    d.mleader_styles.front().text_style = "Gone";  // a style table entry, reported on its own
    d.header.set_str("CTABLESTYLE", "Fancy");
    Entity odd = object(0x100, line(0));
    odd.common.linetype = "DASHDOT";
    odd.common.thickness = 0;
    d.model.insert(odd);
    doc::Leader leader;
    leader.style = "OldDim";
    d.model.insert(object(0x101, leader));
    doc::MLeader ml;
    ml.style = "OldML";
    ml.text = doc::MText{};
    ml.text->style = "Standard";
    d.model.insert(object(0x102, ml));
    doc::Table table;
    table.style = "OldTable";
    d.model.insert(object(0x103, table));
    Entity bad_scale = object(0x104, line(5));
    bad_scale.common.ltscale = std::nan("");
    d.model.insert(bad_scale);
    d.handle_seed = 0x200;

    EXPECT_THAT(lines_of(audit::check_drawing(d)),
                ElementsAre("tables: multileader style \"Standard\" uses text style \"Gone\", which doesn't exist "
                            "(set to Standard)",
                            "header: the current table style (CTABLESTYLE) is \"Fancy\", which doesn't exist "
                            "(set to Standard)",
                            "Model: object 104: Line has infinite or undefined numbers (removed)",
                            "Model: 1 object uses dimension style \"OldDim\", which doesn't exist (set to Standard)",
                            "Model: 1 object uses linetype \"DASHDOT\", which doesn't exist (set to ByLayer)",
                            "Model: 1 object uses multileader style \"OldML\", which doesn't exist (set to Standard)",
                            "Model: 1 object uses table style \"OldTable\", which doesn't exist (set to Standard)"));
    EXPECT_EQ(d.model.get(Handle{0x100})->get()->common.linetype, "ByLayer");
    EXPECT_EQ(doc::get<doc::Table>(d.model.get(Handle{0x103})->get()->kind).style, "Standard");
    EXPECT_TRUE(audit::check_drawing(d).empty());
}

TEST(Audit, BlockCyclesLoseTheClosingReference) {
    Document d;
    block(d, "A").insert(object(0x100, ref("B")));
    block(d, "B").insert(object(0x101, ref("C")));
    block(d, "C").insert(object(0x102, ref("a")));  // found ignoring case
    block(d, "S").insert(object(0x103, ref("S")));
    d.handle_seed = 0x200;
    EXPECT_THAT(lines_of(audit::check_drawing(d)),
                ElementsAre("block C: object 102: reference to block \"A\" makes the block contain itself "
                            "(reference removed)",
                            "block S: object 103: block contains a reference to itself (reference removed)"));
    EXPECT_EQ(d.blocks.at("C")->entities.len(), 0u);
    EXPECT_EQ(d.blocks.at("A")->entities.len(), 1u);
}

TEST(Audit, ConstraintsOnMissingObjectsAreDropped) {
    Document d;
    d.model.insert(object(0x21, line(0)));
    block(d, "B").insert(object(0x30, line(1)));  // objects inside blocks count as existing
    d.handle_seed = 0x100;
    auto constraint = [](std::uint32_t id, std::vector<std::uint64_t> handles) {
        doc::Constraint c;
        c.id = id;
        for (std::uint64_t h : handles) c.refs.push_back(doc::GeomRef{h, {}});
        return c;
    };
    d.constraints = {constraint(1, {0x21}), constraint(7, {0x20, 0x21, 0x22}), constraint(8, {}),
                     constraint(9, {0x30, 0x21}), constraint(10, {0x21, 0x40})};
    EXPECT_THAT(lines_of(audit::check_drawing(d)),
                ElementsAre("constraints: object 20: constraint 7 refers to an object that doesn't exist "
                            "(constraint removed)",
                            "constraints: object 40: constraint 10 refers to an object that doesn't exist "
                            "(constraint removed)"));
    std::vector<std::uint32_t> left;
    for (const doc::Constraint& c : d.constraints) left.push_back(c.id);
    EXPECT_EQ(left, (std::vector<std::uint32_t>{1, 8, 9}));
}

TEST(Audit, GroupMembersThatDoNotExistAreRemoved) {
    Document d;
    d.model.insert(object(0x21, line(0)));
    block(d, "B").insert(object(0x30, line(1)));
    d.handle_seed = 0x100;
    auto group = [](std::string name, std::vector<std::uint64_t> handles) {
        doc::ObjectGroup g;
        g.name = std::move(name);
        for (std::uint64_t h : handles) g.members.push_back(Handle{h});
        return g;
    };
    d.groups = {group("Doors", {0x21, 0x22}), group("Whole", {0x21, 0x30}), group("*A1", {0x40, 0x21, 0x41})};
    EXPECT_THAT(lines_of(audit::check_drawing(d)),
                ElementsAre("groups: group \"Doors\" lists 1 object that doesn't exist (removed from the group)",
                            "groups: group \"*A1\" lists 2 objects that don't exist (removed from the group)"));
    EXPECT_EQ(d.groups[0].members, std::vector<Handle>{Handle{0x21}});
    EXPECT_EQ(d.groups[1].members, (std::vector<Handle>{Handle{0x21}, Handle{0x30}}));
    EXPECT_EQ(d.groups[2].members, std::vector<Handle>{Handle{0x21}});
}

TEST(AuditReport, TextAndObject) {
    const AuditIssue layer = AuditIssue::make("missingLayer", "tables", std::nullopt,
                                              "layer \"Walls\" is used by objects but doesn't exist",
                                              "created with default properties");
    EXPECT_EQ(report_audit_findings({{layer}, false}),
              "tables: layer \"Walls\" is used by objects but doesn't exist\n"
              "Audit: 1 error found, 0 fixed.\nRun AUDIT and answer Yes to fix them.");
    EXPECT_EQ(report_audit_findings({{layer}, true}),
              "tables: layer \"Walls\" is used by objects but doesn't exist (created with default properties)\n"
              "Audit: 1 error found, 1 fixed.");
    EXPECT_EQ(report_audit_findings({{}, false}), "Audit: 0 errors found, 0 fixed.");

    const AuditIssue circle =
        AuditIssue::for_object("invalidGeometry", "Model", Handle{0}, "Circle has no radius", "removed");
    EXPECT_EQ(circle.to_json().dump(),
              R"({"fix":"removed","handle":"0","kind":"invalidGeometry","location":"Model","message":"Circle has no radius"})");
    EXPECT_FALSE(layer.to_json().contains("handle"));

    for (std::size_t n : {100u, 101u, 250u}) {
        const AuditOutcome outcome{std::vector<AuditIssue>(n, circle), false};
        const std::string text = report_audit_findings(outcome);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100 + (n > 100 ? 1 : 0) + 1) << n;
        if (n > 100) {
            EXPECT_NE(text.find(fmt::format("\u2026 and {} more\n", n - 100)), std::string::npos);
        }
        const auto j = audit::report(outcome);
        EXPECT_EQ(j["errors"], n);
        EXPECT_EQ(j["fixed"], 0u);
        EXPECT_EQ(j["issues"].size(), n);
        EXPECT_EQ(j["message"], text);
    }
}

}  // namespace
}  // namespace plandrix::engine
