#include "engine/cmd/group/groups.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/registry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::groups {
namespace {

using nlohmann::json;

// Three lines in model space (handles a, b, c), one in Layout1 (p) and one
// inside a block definition (inner), which is never a live member.
class GroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.new_document(false);
        doc::Document& d = doc::make_mut(session.current_document()->model);
        a = *d.add_entity(doc::Space::model(), {}, doc::Line{});
        b = *d.add_entity(doc::Space::model(), {}, doc::Line{});
        c = *d.add_entity(doc::Space::model(), {}, doc::Line{});
        p = *d.add_entity(doc::Space::paper("Layout1"), {}, doc::Line{});
        doc::Block block = doc::Block::named("B");
        inner = doc::Handle{0x9000};
        block.entities.insert(doc::Entity{inner, doc::Common{}, doc::Line{}});
        d.insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    }
    std::expected<json, CommandError> run(std::string_view name, const json& params) {
        return session.run_command_json(name, params);
    }
    std::string error(std::string_view name, const json& params) {
        auto r = run(name, params);
        return r ? "(succeeded)" : r.error().message();
    }
    const std::vector<doc::ObjectGroup>& groups() { return session.current_document()->model->groups; }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& g : groups()) out.push_back(g.name);
        return out;
    }
    void add_group(std::string name, std::vector<doc::Handle> members, std::string description = {}) {
        doc::make_mut(session.current_document()->model)
            .groups.push_back(doc::ObjectGroup{std::move(name), std::move(description), std::move(members), true});
    }
    std::string hex(doc::Handle h) { return h.to_hex(); }
    // One typed line, and picked objects, at the command line.
    void line(std::string_view text) {
        auto r = session.submit_line(text);
        ASSERT_TRUE(r) << text << ": " << r.error().message();
    }
    void pick(std::vector<doc::Handle> handles) {
        auto r = session.handle_input(Input::Handles{std::move(handles)});
        ASSERT_TRUE(r) << r.error().message();
    }

    Session session;
    doc::Handle a, b, c, p, inner;
};

TEST(GroupNames, ValidityRule) {
    struct Case {
        std::string name;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"Front door", true}, {"Tür", true}, {std::string(255, 'x'), true}, {"a\xC2\xA0" "b", true},
        {"*Mine", false},     {"a,b", false}, {"x:y", false},               {std::string(256, 'x'), false},
        {"", false},          {"   ", false}, {"tab\there", false},        {"c1\xC2\x85", false},
        {"a`b", false},       {"a=b", false}, {"bad\xFF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_valid_group_name(c.name), c.valid) << c.name;
}

TEST_F(GroupsTest, CreateTrimsNamesAndRefusesDuplicatesInAnyCase) {
    auto r = run("group", {{"name", "  Doors  "}, {"handles", {hex(a), hex(a), hex(b), "FFFFFF", hex(inner)}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"name", "Doors"}, {"members", 2}}));
    EXPECT_EQ(groups().front().members, (std::vector<doc::Handle>{a, b}));
    EXPECT_TRUE(groups().front().selectable);
    EXPECT_EQ(session.current_document()->undo.steps.back().label, "Group");

    EXPECT_EQ(error("group", {{"name", "DOORS"}, {"handles", {hex(c)}}}),
              "invalid parameters for `group`: a group named \"DOORS\" already exists");
    for (const char* bad : {"*Mine", "a,b", "x:y"})
        EXPECT_EQ(error("group", {{"name", bad}, {"handles", {hex(c)}}}),
                  std::string("invalid parameters for `group`: \"") + bad + "\" is not a valid group name");
    EXPECT_EQ(error("group", {{"handles", {"FFFFFF", hex(inner)}}}),
              "invalid parameters for `group`: no objects to group");
    EXPECT_EQ(names(), std::vector<std::string>{"Doors"});
}

TEST_F(GroupsTest, UnnamedGroupsTakeTheSmallestFreeNumberAndNonBoolSelectableIsIgnored) {
    add_group("*A1", {a});
    add_group("*A3", {b});
    ASSERT_TRUE(run("group", {{"handles", {hex(c)}}, {"selectable", "no"}}));
    ASSERT_TRUE(run("group", {{"name", "   "}, {"handles", {hex(p)}}, {"selectable", false}}));
    EXPECT_EQ(names(), (std::vector<std::string>{"*A1", "*A3", "*A2", "*A4"}));
    EXPECT_TRUE(groups()[2].selectable);
    EXPECT_FALSE(groups()[3].selectable);
}

TEST_F(GroupsTest, CreationStopsAtTheGroupLimit) {
    auto& list = doc::make_mut(session.current_document()->model).groups;
    list.resize(kMaxGroups, doc::ObjectGroup{"x", "", {a}, true});
    EXPECT_EQ(error("group", {{"name", "New"}, {"handles", {hex(b)}}}),
              "invalid parameters for `group`: the drawing has too many groups");
}

TEST_F(GroupsTest, EditAddsRemovesAndRenames) {
    add_group("doors", {a});
    add_group("Windows", {b});
    auto r = run("groupedit", {{"name", "DOORS"}, {"add", {hex(c), hex(a), hex(p)}}, {"rename", " Doors "}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"name", "Doors"}, {"members", 3}}));
    EXPECT_EQ(groups()[0].members, (std::vector<doc::Handle>{a, c, p}));

    // Every check runs before anything changes.
    const auto before = groups();
    EXPECT_EQ(error("groupedit", {{"name", "Doors"}, {"add", {hex(b)}}, {"rename", "windows"}}),
              "invalid parameters for `groupedit`: \"windows\" is not a valid new group name, or a group of that "
              "name exists");
    EXPECT_EQ(error("groupedit", {{"name", "Doors"}, {"add", {hex(b), "FFFF"}}}),
              "invalid parameters for `groupedit`: `add`: no object with handle FFFF");
    EXPECT_EQ(error("groupedit", {{"name", "Doors"}, {"add", {"ZZ"}}}),
              "invalid parameters for `groupedit`: `add`: \"ZZ\" is not an object handle");
    EXPECT_EQ(error("groupedit", {{"name", "Doors"}, {"remove", "1A"}}),
              "invalid parameters for `groupedit`: `remove` must be an array of object handles, got \"1A\"");
    EXPECT_EQ(error("groupedit", {{"name", 3}}), "invalid parameters for `groupedit`: `name` is required");
    EXPECT_EQ(error("groupedit", {{"name", "Nope"}}), "invalid parameters for `groupedit`: no group named \"Nope\"");
    EXPECT_EQ(groups(), before);
}

TEST_F(GroupsTest, RemovingEveryMemberDeletesTheGroupAndIgnoresTheRename) {
    add_group("Doors", {a, b});
    auto r = run("groupedit", {{"name", "doors"}, {"remove", {hex(b), a.value}}, {"rename", "Other"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"name", "doors"}, {"members", 0}, {"deleted", true}}));
    EXPECT_TRUE(groups().empty());
}

TEST_F(GroupsTest, UngroupByNamesAndBySelection) {
    add_group("A", {a});
    add_group("B", {b});
    add_group("C", {a, c});
    EXPECT_EQ(error("ungroup", {{"name", ""}}), "invalid parameters for `ungroup`: the objects are not in a group");
    EXPECT_EQ(error("ungroup", {{"name", 5}}),
              "invalid parameters for `ungroup`: `name` must be a group name or an array of names, got 5");
    EXPECT_EQ(error("ungroup", {{"name", {"A", 1}}}), "invalid parameters for `ungroup`: `name` must hold group names");
    EXPECT_EQ(error("ungroup", {{"name", "A, Zed"}}), "invalid parameters for `ungroup`: no group named \"Zed\"");
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));

    session.current_document()->selection = {a};
    auto r = run("ungroup", json::object());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"ungrouped", {"A", "C"}}}));
    EXPECT_EQ(names(), std::vector<std::string>{"B"});

    add_group("D", {c});
    r = run("ungroup", {{"name", "d, ,b"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"ungrouped", {"B", "D"}}}));
    EXPECT_TRUE(groups().empty());
}

TEST_F(GroupsTest, ErasingTheLastMemberRemovesTheGroupAndUndoBringsItBack) {
    ASSERT_TRUE(run("group", {{"name", "Solo"}, {"handles", {hex(a)}}}));
    session.current_document()->selection = {a};
    ASSERT_TRUE(run("erase.selection", json::object()));
    EXPECT_TRUE(groups().empty());
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(names(), std::vector<std::string>{"Solo"});
    EXPECT_NE(session.current_document()->model->entity(a), nullptr);
}

TEST_F(GroupsTest, ListingsCountOnlyLiveMembers) {
    auto r = run("groups.list", json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (json{{"groups", json::array()}}));
    group_list_lines(session);
    EXPECT_EQ(session.history_lines.back(), "No groups defined.");

    add_group("Doors", {a, inner, p}, "Ground floor doors");
    add_group("*A1", {b});
    doc::make_mut(session.current_document()->model).groups[1].selectable = false;
    r = run("groups.list", json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (json{{"groups",
                         {{{"name", "Doors"},
                           {"description", "Ground floor doors"},
                           {"selectable", true},
                           {"unnamed", false},
                           {"members", {hex(a), hex(p)}}},
                          {{"name", "*A1"},
                           {"description", ""},
                           {"selectable", false},
                           {"unnamed", true},
                           {"members", {hex(b)}}}}}}));
    const std::size_t before = session.history_lines.size();
    group_list_lines(session);
    ASSERT_EQ(session.history_lines.size(), before + 2);
    EXPECT_EQ(session.history_lines[before], "Doors: Ground floor doors, 2 object(s), selectable");
    EXPECT_EQ(session.history_lines[before + 1], "*A1: 1 object(s), not selectable");
}

TEST_F(GroupsTest, OptionCommandJson) {
    auto r = run("-group", {{"handles", {hex(a)}}, {"name", "Alpha"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"name", "Alpha"}}));
    add_group("door", {b});
    add_group("Other", {c});
    r = run("-group", {{"option", " LIST "}, {"name", "A*, DOOR"}});
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ((*r)["groups"].size(), 2u);
    EXPECT_EQ((*r)["groups"][0], (json{{"name", "Alpha"}, {"description", ""}, {"selectable", true},
                                       {"members", {hex(a)}}}));
    EXPECT_EQ((*r)["groups"][1]["name"], "door");
    EXPECT_EQ(run("-group", {{"option", "?"}})->at("groups").size(), 3u);

    EXPECT_EQ(*run("-group", {{"option", "add"}, {"name", "alpha"}, {"handles", {hex(b), hex(c), hex(a)}}}),
              (json{{"added", 2}}));
    EXPECT_EQ(*run("-group", {{"option", "add"}, {"name", "alpha"}, {"handles", {hex(p)}}}), (json{{"added", 1}}));
    // Members a b c p: from 1, to 0, count 3 gives b c p a.
    r = run("-group", {{"option", "order"}, {"name", "Alpha"}, {"from", 1}, {"to", 0}, {"count", 3}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["members"], (json{hex(b), hex(c), hex(p), hex(a)}));
    r = run("-group", {{"option", "order"}, {"name", "Alpha"}, {"from", 0}, {"to", 3}});
    EXPECT_EQ((*r)["members"], (json{hex(c), hex(p), hex(a), hex(b)}));

    EXPECT_EQ(*run("-group", {{"option", "selectable"}, {"name", "door"}}), (json{{"selectable", false}}));
    EXPECT_EQ(*run("-group", {{"option", "selectable"}, {"name", "door"}}), (json{{"selectable", true}}));
    EXPECT_EQ(*run("-group", {{"option", "rename"}, {"name", "door"}, {"newName", " Gate "}}), (json{{"name", "Gate"}}));
    EXPECT_EQ(*run("-group", {{"option", "remove"}, {"name", "Gate"}, {"handles", {hex(b)}}}),
              (json{{"removed", 1}, {"deleted", true}}));
    EXPECT_EQ(*run("-group", {{"option", "explode"}, {"name", "other"}}), (json{{"ungrouped", {"Other"}}}));
    EXPECT_EQ(names(), std::vector<std::string>{"Alpha"});

    const auto before = groups();
    const struct {
        json params;
        std::string message;
    } errors[] = {
        {{{"option", ""}}, "invalid parameters for `-group`: unknown option ``"},
        {{{"option", "Bogus"}}, "invalid parameters for `-group`: unknown option `bogus`"},
        {{{"option", "add"}}, "invalid parameters for `-group`: `name` is required"},
        {{{"option", "order"}, {"name", "Nope"}, {"from", -1}}, "invalid parameters for `-group`: no group named \"Nope\""},
        {{{"option", "order"}, {"name", "Alpha"}, {"from", 2}, {"to", 0}, {"count", 3}},
         "invalid parameters for `-group`: positions must be within 0-3"},
        {{{"option", "order"}, {"name", "Alpha"}, {"from", 1.0}, {"to", 0}},
         "invalid parameters for `-group`: `from` must be a whole number from 0"},
        {{{"option", "order"}, {"name", "Alpha"}, {"to", 0}}, "invalid parameters for `-group`: `from` is required"},
        {{{"option", "order"}, {"name", "Alpha"}, {"from", 0}, {"to", 4}},
         "invalid parameters for `-group`: positions must be within 0-3"},
        {{{"option", "rename"}, {"name", "Alpha"}}, "invalid parameters for `-group`: `newName` is required"},
        {{{"option", "rename"}, {"name", "Alpha"}, {"newName", "a:b"}},
         "invalid parameters for `groupedit`: \"a:b\" is not a valid group name"},
    };
    for (const auto& e : errors) EXPECT_EQ(error("-group", e.params), e.message) << e.params.dump();
    EXPECT_EQ(groups(), before);
    EXPECT_EQ(resolve_command("-g"), "-group");
}

TEST_F(GroupsTest, TypedGroupUngroupAndGroupEdit) {
    // PICKFIRST with two objects selected: an unnamed group at once, the
    // selection kept.
    session.set_selection({a, b});
    line("group");
    EXPECT_EQ(session.history_lines.back(), "Unnamed group *A1 created with 2 object(s).");
    EXPECT_EQ(session.selection(), (std::vector<doc::Handle>{a, b}));
    session.set_selection({});

    line("group");
    line("n");
    line("a:b");
    EXPECT_EQ(session.history_lines.back(), "\"a:b\" is not a valid group name.");
    line("*a1");
    line("Doors");
    pick({c, c});
    line("");
    EXPECT_EQ(session.history_lines.back(), "Group \"Doors\" created with 1 object(s).");
    EXPECT_FALSE(session.active);

    line("ungroup");
    pick({p});
    EXPECT_EQ(session.history_lines.back(), "The object is not a member of any group.");
    pick({a});
    EXPECT_EQ(session.history_lines.back(), "Group *A1 ungrouped.");
    EXPECT_EQ(names(), std::vector<std::string>{"Doors"});

    add_group("Windows", {b});
    line("groupedit");
    line("n");
    line("doors");
    line("ren");
    line("windows");
    EXPECT_EQ(session.history_lines.back(),
              "invalid parameters for `groupedit`: a group named \"windows\" already exists");
    line("Gates");
    EXPECT_EQ(session.history_lines.back(), "Group Doors renamed to Gates.");
    EXPECT_EQ(names(), (std::vector<std::string>{"Gates", "Windows"}));

    line("groupedit");
    pick({b});
    line("r");
    pick({b});
    line("");
    EXPECT_EQ(session.history_lines.back(), "Group Windows has no objects left and was deleted.");
    EXPECT_EQ(names(), std::vector<std::string>{"Gates"});
}

TEST_F(GroupsTest, TypedGroupOptions) {
    const auto members = [&](std::string_view name) {
        const doc::Document& d = *session.current_document()->model;
        return d.groups[*find_group_index(d, name)].members;
    };
    const auto prompt = [&] { return session.prompt() ? session.prompt()->message : std::string("(none)"); };

    // Enter chooses Create; the description may stay empty.
    line("-group");
    line("zz");
    EXPECT_EQ(session.history_lines.back(), "Invalid option keyword.");
    line("");
    line("Doors");
    EXPECT_EQ(prompt(), "Enter a group description");
    line("");
    pick({a, b});
    line("");
    EXPECT_EQ(session.history_lines.back(), "Group Doors created with 2 object(s).");
    EXPECT_EQ(groups().back().description, "");

    add_group("Four", {a, b, c, p}, "four lines");
    line("-group");
    line("?");
    line("*x*,F?ur");
    EXPECT_EQ(session.history_lines.back(), "Four: four lines, 4 object(s), selectable");
    line("-group");
    line("?");
    line("zz");
    EXPECT_EQ(session.history_lines.back(), "No matching groups found.");

    // Order: positions are checked against the members, then the move.
    line("-group");
    line("o");
    line("nope");
    EXPECT_EQ(session.history_lines.back(), "No group named \"nope\".");
    line("four");
    EXPECT_EQ(prompt(), "Enter the position of the first object to move (0-3)");
    line("4");
    EXPECT_EQ(session.history_lines.back(), "Requires a whole number between 0 and 3.");
    line("1.5");
    EXPECT_EQ(session.history_lines.back(), "Requires a whole number between 0 and 3.");
    line("1");
    line("0");
    line("4");
    EXPECT_EQ(session.history_lines.back(), "Requires a whole number between 1 and 3.");
    line("");
    EXPECT_EQ(session.history_lines.back(), "Group reordered.");
    EXPECT_EQ(members("Four"), (std::vector<doc::Handle>{b, a, c, p}));

    // Selectable: No keeps the flag, Enter switches it.
    line("-group");
    line("s");
    line("four");
    EXPECT_EQ(prompt(), "Group Four is selectable. Make it unselectable?");
    line("No");
    EXPECT_TRUE(groups().back().selectable);
    line("-group");
    line("s");
    line("four");
    line("");
    EXPECT_FALSE(groups().back().selectable);

    line("-group");
    line("ren");
    EXPECT_EQ(prompt(), "Enter old group name");
    line("doors");
    line("four");
    EXPECT_EQ(session.history_lines.back(),
              "invalid parameters for `groupedit`: a group named \"four\" already exists");
    line("Gates");
    EXPECT_EQ(session.history_lines.back(), "Group Doors renamed to Gates.");

    line("-group");
    line("a");
    line("gates");
    EXPECT_EQ(prompt(), "Select objects to add to the group");
    pick({c, a});
    line("");
    EXPECT_EQ(session.history_lines.back(), "1 object(s) added.");
    line("-group");
    line("r");
    line("gates");
    pick({a, b, c});
    line("");
    EXPECT_EQ(session.history_lines.back(), "The group has no objects left and was deleted.");

    line("-group");
    line("e");
    line("four");
    EXPECT_EQ(session.history_lines.back(), "Group Four ungrouped.");
    EXPECT_TRUE(groups().empty());
    EXPECT_FALSE(session.active);

    // With PICKFIRST the objects selected beforehand are taken once the
    // description is given; "*" leaves the group unnamed.
    session.set_selection({a, c});
    line("-group");
    line("c");
    line("*");
    line("pre-selected");
    EXPECT_EQ(session.history_lines.back(), "Group *A1 created with 2 object(s).");
    EXPECT_EQ(groups().back().description, "pre-selected");
    EXPECT_TRUE(session.selection().empty());
    EXPECT_FALSE(session.active);
}

TEST(Pickstyle, RunToggleAndRefusals) {
    Session session;  // available without a drawing
    session.settings.pickstyle = 2;
    auto r = session.run_command_json("pickstyle", json::object());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"value", 3}, {"message", "<Group selection on>"}}));
    EXPECT_EQ(session.run_command_json("pickstyle", {{"value", nullptr}})->at("message"), "<Group selection off>");
    EXPECT_EQ(session.settings.pickstyle, 2);
    EXPECT_EQ(session.run_command_json("pickstyle", {{"value", " +2 "}})->at("value"), 2);
    for (const json& bad : {json(1.0), json(-1), json(true), json("4"), json("-1"), json(""), json(4)}) {
        auto refused = session.run_command_json("pickstyle", {{"value", bad}});
        ASSERT_FALSE(refused) << bad.dump();
        EXPECT_EQ(refused.error().message(), "invalid parameters for `pickstyle`: `value` must be 0, 1, 2 or 3");
    }
    EXPECT_EQ(session.settings.pickstyle, 2);

    session.new_document(false);
    const auto started = session.start_command("pickstyle");
    ASSERT_TRUE(started) << started.error().message();
    ASSERT_TRUE(session.submit_line("7"));
    EXPECT_EQ(session.history_lines.back(), "Requires an integer between 0 and 3.");
    ASSERT_TRUE(session.submit_line("0"));
    EXPECT_EQ(session.settings.pickstyle, 0);
    EXPECT_FALSE(session.active);
    const CommandSpec* row = find_command("pickstyle");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->accelerator, std::optional<std::string>("Cmd+Shift+A"));
    EXPECT_TRUE(row->transparent);
    EXPECT_FALSE(row->records_undo);
}

TEST(GroupRows, NamesAliasesGuardsAndUndo) {
    EXPECT_EQ(resolve_command("g"), "group");
    const CommandSpec* list = find_command("GROUPS.LIST");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->records_undo);
    for (const char* name : {"group", "ungroup", "groupedit", "-group"}) {
        const CommandSpec* row = find_command(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_TRUE(row->records_undo) << name;
        EXPECT_FALSE(row->transparent) << name;
        EXPECT_TRUE(row->factory) << name;
    }
    EXPECT_EQ(resolve_command("-g"), "-group");
    Session none;
    auto r = none.run_command_json("group", json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "command `group` is not available right now: no drawing open");
}

}  // namespace
}  // namespace plandrix::engine::cmd::groups
