#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "doc/entity_kinds.hpp"
#include "engine/cmd/rename/rename.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::rename {
namespace {

using nlohmann::json;

// DASHED used by a layer, the current linetype, one object in model space,
// one in paper space and one inside block Door; a block reference to Door;
// a table style and a multileader in use; two named views.
class RenameTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.new_document(false);
        doc::Document& d = doc::make_mut(session.current_document()->model);
        for (const char* name : {"DASHED", "HIDDEN"}) d.linetypes.push_back(doc::Linetype{name, "", {}});
        doc::Layer walls;
        walls.name = "Walls";
        walls.linetype = "dashed";
        d.layers.push_back(walls);
        d.header.set_str("CELTYPE", "Dashed");
        doc::Common dashed;
        dashed.linetype = "DASHED";
        in_model = *d.add_entity(doc::Space::model(), dashed, doc::Line{});
        in_paper = *d.add_entity(doc::Space::paper("Layout1"), dashed, doc::Line{});
        doc::Block door = doc::Block::named("Door");
        door.entities.insert(doc::Entity{doc::Handle{0x900}, dashed, doc::Circle{}});
        d.insert_block(doc::make_shared_record<doc::Block>(std::move(door)));
        doc::Insert ref;
        ref.block = "door";
        reference = *d.add_entity(doc::Space::model(), {}, ref);
        d.header.set_str("INSNAME", "Door");
        d.dim_styles.front().arrow_block1 = "Door";
        doc::TableStyle ts;
        ts.name = "Grid";
        d.table_styles.push_back(ts);
        doc::Table table;
        table.style = "GRID";
        grid_table = *d.add_entity(doc::Space::model(), {}, table);
        d.header.set_str("CTABLESTYLE", "Grid");
        doc::NamedView front;
        front.name = "Front";
        doc::NamedView side;
        side.name = "Side";
        d.views = {front, side};
    }
    const doc::Document& model() { return *session.current_document()->model; }
    std::string refusal(json params) {
        auto r = run_rename(session, params);
        return r ? "" : r.error().message();
    }
    Session session;
    doc::Handle in_model, in_paper, reference, grid_table;
};

TEST_F(RenameTest, LinetypeFollowsEverywhere) {
    ASSERT_TRUE(run_rename(session, {{"table", "LineType"}, {"from", "dashed"}, {"to", "  DASH2 "}}));
    const doc::Document& d = model();
    EXPECT_NE(d.linetype("DASH2"), nullptr);
    EXPECT_EQ(d.linetype("DASHED"), nullptr);
    EXPECT_EQ(d.layer("Walls")->linetype, "DASH2");
    EXPECT_EQ(d.header.get_str("CELTYPE", ""), "DASH2");
    EXPECT_EQ(d.entity(in_model)->common.linetype, "DASH2");
    EXPECT_EQ(d.entity(in_paper)->common.linetype, "DASH2");
    EXPECT_EQ(d.find_block("Door")->entities.iter().begin()->common.linetype, "DASH2");
}

TEST_F(RenameTest, RefusalsLeaveTheDrawingShared) {
    const doc::Shared<doc::Document> before = session.current_document()->model;
    const auto invalid = [](const char* m) { return std::string("invalid parameters for `rename`: ") + m; };
    struct Case {
        json params;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{{"to", "x"}}, invalid("`from` is required")},
        {{{"from", "x"}, {"to", 3}}, invalid("`to` is required")},
        {{{"table", ""}, {"from", "a"}, {"to", "b"}}, invalid("unsupported table")},
        {{{"table", "material"}, {"from", "a"}, {"to", "b"}}, invalid("unsupported table")},
        {{{"table", "ltype"}, {"from", "continuous"}, {"to", "C2"}}, invalid("the continuous linetype cannot be renamed")},
        {{{"table", "ltype"}, {"from", "DASHED"}, {"to", "HIDDEN"}}, invalid("a linetype `HIDDEN` already exists")},
        {{{"table", "ltype"}, {"from", "DOTS"}, {"to", "D2"}}, invalid("no such linetype")},
        {{{"table", "ltype"}, {"from", "DASHED"}, {"to", " a|b "}}, invalid("`a|b` is not a valid linetype name")},
        {{{"table", "block"}, {"from", "Window"}, {"to", "W"}}, invalid("no such block")},
        {{{"table", "block"}, {"from", "Door"}, {"to", "*D"}}, invalid("invalid block name")},
        {{{"table", "tablestyle"}, {"from", "standard"}, {"to", "S"}}, invalid("the Standard style cannot be renamed")},
        {{{"table", "view"}, {"from", "Front"}, {"to", "side"}}, invalid("`side` already exists")},
        {{{"table", "view"}, {"from", "Top"}, {"to", "Plan"}}, invalid("no view `Top`")},
        {{{"from", "Walls"}, {"to", "W"}}, invalid("no layer.set command")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(c.params), c.message) << c.params.dump();
        EXPECT_EQ(session.current_document()->model, before) << c.params.dump();
    }
}

TEST_F(RenameTest, LinetypeMayChangeOnlyItsCase) {
    ASSERT_TRUE(run_rename(session, {{"table", "ltype"}, {"from", "DASHED"}, {"to", "dashed"}}));
    EXPECT_EQ(model().linetypes[model().linetypes.size() - 2].name, "dashed");
}

TEST_F(RenameTest, BlockRenameCarriesReferences) {
    ASSERT_TRUE(run_rename(session, {{"table", "block"}, {"from", "door"}, {"to", "DOOR"}}));
    const doc::Document& d = model();
    ASSERT_TRUE(d.blocks.contains("DOOR"));
    EXPECT_FALSE(d.blocks.contains("Door"));
    EXPECT_EQ(d.blocks.at("DOOR")->name, "DOOR");
    EXPECT_EQ(doc::get<doc::Insert>(d.entity(reference)->kind).block, "DOOR");
    EXPECT_EQ(d.header.get_str("INSNAME", ""), "DOOR");
    EXPECT_EQ(d.dim_styles.front().arrow_block1, "DOOR");
}

TEST_F(RenameTest, StyleRenameCarriesCurrentStyleAndEntities) {
    ASSERT_TRUE(run_rename(session, {{"table", "TableStyle"}, {"from", "grid"}, {"to", "Lines"}}));
    EXPECT_EQ(model().table_styles.back().name, "Lines");
    EXPECT_EQ(model().header.get_str("CTABLESTYLE", ""), "Lines");
    EXPECT_EQ(doc::get<doc::Table>(model().entity(grid_table)->kind).style, "Lines");
    ASSERT_TRUE(run_rename(session, {{"table", "view"}, {"from", "Front"}, {"to", "FRONT"}}));
    EXPECT_EQ(model().views.front().name, "FRONT");
}

TEST_F(RenameTest, CommandLinePrompts) {
    const auto said = [&](std::string_view line) {
        return std::find(session.history_lines.begin(), session.history_lines.end(), line) != session.history_lines.end();
    };
    const auto message = [&] { return session.prompt() ? session.prompt()->message : std::string(); };
    for (const char* line : {"rename", "lt", "dots"}) ASSERT_TRUE(session.submit_line(line)) << line;
    EXPECT_TRUE(said("No linetype named \"dots\"."));
    EXPECT_EQ(message(), "Enter old linetype name");
    for (const char* line : {" dashed ", "HIDDEN"}) ASSERT_TRUE(session.submit_line(line)) << line;
    EXPECT_TRUE(said("a linetype `HIDDEN` already exists"));
    EXPECT_EQ(message(), "Enter new linetype name");
    ASSERT_TRUE(session.submit_line("DASH2"));
    EXPECT_FALSE(session.active.has_value());
    EXPECT_NE(model().linetype("DASH2"), nullptr);
    EXPECT_EQ(session.current_document()->undo.steps.back().label, "Rename...");

    for (const char* line : {"-rename", "vp", "Main", "Other"}) ASSERT_TRUE(session.submit_line(line)) << line;
    EXPECT_TRUE(said("Renaming a viewport configuration is not available yet."));
    EXPECT_FALSE(session.active.has_value());
}

TEST(TableNames, NamingRule) {
    for (const char* ok : {"Walls", "A-1 b", "Wände", "x.y"}) EXPECT_TRUE(valid_table_name(ok)) << ok;
    for (const char* bad : {"", "   ", "*U1", "a<b", "a>b", "a/b", "a\\b", "a\"b", "a:b", "a;b", "a?b", "a*b", "a|b",
                            "a,b", "a=b", "a`b"}) {
        EXPECT_FALSE(valid_table_name(bad)) << bad;
    }
    EXPECT_TRUE(valid_table_name(std::string(255, 'n')));
    EXPECT_FALSE(valid_table_name(std::string(256, 'n')));
}

}  // namespace
}  // namespace plandrix::engine::cmd::rename
