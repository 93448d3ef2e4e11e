#include "engine/cmd/modify/transform.hpp"

#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;

class TransformTest : public ModifyTest {};

TEST_F(TransformTest, MoveSkipsLockedObjectsAndPrefersDelta) {
    const doc::Handle free = line(0, 0, 1, 0);
    const doc::Handle held = line(0, 1, 1, 1);
    writable().entity_for_edit(held, [](doc::Entity& e) { e.common.layer = "L"; });
    writable().ensure_layer("L");
    lock_layer("L");
    auto r = run("move", {{"handles", {hex(free), hex(held)}}, {"delta", {2, 3}}, {"from", {0, 0}}, {"to", {9, 9}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"moved", 1}}));
    EXPECT_EQ(kind<doc::Line>(free), (doc::Line{{2, 3, 0}, {3, 3, 0}}));
    EXPECT_EQ(kind<doc::Line>(held).a.x, 0.0);
    EXPECT_EQ(run("move", {{"handles", {hex(free)}}, {"delta", "junk"}}).error().message(),
              "invalid parameters for `move`: `from` ([x, y]) is required");
}

TEST_F(TransformTest, CopyRepeatsFromTheSources) {
    const doc::Handle src = line(0, 0, 1, 0);
    auto r = run("copy", {{"handles", {hex(src)}}, {"delta", {10, 0}}, {"count", 3}});
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ((*r)["handles"].size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const doc::Handle h{*doc::Handle::parse_hex((*r)["handles"][i].get<std::string>())};
        EXPECT_EQ(kind<doc::Line>(h).a.x, 10.0 * (i + 1));
    }
    const json bad_counts[] = {0, 10001, 2.5, -1, "3"};
    for (const json& bad : bad_counts) {
        EXPECT_EQ(run("copy", {{"handles", {hex(src)}}, {"delta", {1, 0}}, {"count", bad}}).error().message(),
                  "invalid parameters for `copy`: `count` must be an integer from 1 to 10000")
            << bad.dump();
    }
}

TEST_F(TransformTest, RotateScaleAndMirror) {
    const doc::Handle h = line(1, 0, 2, 0);
    ASSERT_TRUE(run("rotate", {{"handles", {hex(h)}}, {"base", {0, 0}}, {"angle", 90}}));
    EXPECT_NEAR(kind<doc::Line>(h).a.y, 1.0, 1e-12);
    EXPECT_NEAR(kind<doc::Line>(h).a.x, 0.0, 1e-12);
    ASSERT_TRUE(run("scale", {{"handles", {hex(h)}}, {"base", {0, 0}}, {"factor", 2}}));
    EXPECT_NEAR(kind<doc::Line>(h).b.y, 4.0, 1e-12);
    auto mirrored = run("mirror", {{"handles", {hex(h)}}, {"p1", {-1, 0}}, {"p2", {1, 0}}});
    ASSERT_TRUE(mirrored);
    ASSERT_EQ((*mirrored)["handles"].size(), 1u);  // a copy by default
    EXPECT_TRUE(exists(h));
    struct Case {
        const char* name;
        json params;
        std::string message;
    };
    const Case refusals[] = {
        {"scale", {{"base", {0, 0}}, {"factor", 0}}, "invalid parameters for `scale`: factor must be positive"},
        {"scale", {{"base", {0, 0}}, {"factor", -1}}, "invalid parameters for `scale`: factor must be positive"},
        {"scale", {{"base", {0, 0, "z"}}, {"factor", 2}}, "invalid parameters for `scale`: `base` Z must be a number"},
        {"mirror", {{"p1", {1, 1}}, {"p2", {1, 1 + 1e-10}}}, "invalid parameters for `mirror`: mirror line points coincide"},
    };
    for (const Case& c : refusals) EXPECT_EQ(run(c.name, c.params).error().message(), c.message) << c.name;
}

TEST_F(TransformTest, EraseLeavesLockedObjectsAndClearsTheSelection) {
    const doc::Handle a = line(0, 0, 1, 0);
    const doc::Handle b = line(0, 1, 1, 1);
    writable().entity_for_edit(b, [](doc::Entity& e) { e.common.layer = "L"; });
    writable().ensure_layer("L");
    lock_layer("L");
    session.set_selection({a, b});
    auto r = run("erase", json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (json{{"erased", 1}}));
    EXPECT_FALSE(exists(a));
    EXPECT_TRUE(exists(b));
    EXPECT_TRUE(session.selection().empty());
}

TEST_F(TransformTest, OopsBringsBackTheLastErasedObjectsInPlace) {
    const doc::Handle a = line(0, 0, 1, 0);
    const doc::Handle b = line(0, 1, 1, 1);
    const doc::Handle c = line(0, 2, 1, 2);
    ASSERT_TRUE(run("erase", {{"handles", {hex(b)}}}));
    EXPECT_FALSE(exists(b));
    auto r = run("oops", json::object());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"restored", 1}}));
    std::vector<doc::Handle> order;
    for (const doc::Entity& e : model().model.iter()) order.push_back(e.handle);
    EXPECT_EQ(order, (std::vector<doc::Handle>{a, b, c}));
    EXPECT_EQ(run("oops", json::object()).value(), (json{{"restored", 0}}));
    const CommandSpec* oops = find_command("oops");
    ASSERT_NE(oops, nullptr);
    EXPECT_TRUE(oops->menu_path.empty());
}

TEST_F(TransformTest, ModifyRowsResolveAndNeedADrawing) {
    const std::pair<const char*, const char*> aliases[] = {{"e", "erase"},  {"DELETE", "erase"}, {"m", "move"},
                                                          {"co", "copy"},  {"cp", "copy"},      {"ro", "rotate"},
                                                          {"sc", "scale"}, {"mi", "mirror"},    {"TR", "trim"},
                                                          {"ex", "extend"}};
    for (const auto& [typed, name] : aliases) EXPECT_EQ(resolve_command(typed), name) << typed;
    const CommandSpec* trim = find_command("trim");
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->menu_path, (std::vector<std::string>{"Modify", "Trim"}));
    EXPECT_TRUE(trim->records_undo);
    Session empty;
    EXPECT_EQ(empty.run_command_json("trim", json::object()).error().message(),
              "command `trim` is not available right now: no drawing open");
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
