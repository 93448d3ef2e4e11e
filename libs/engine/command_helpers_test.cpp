#include <gtest/gtest.h>

#include "engine/command_helpers.hpp"

namespace plandrix::engine {
namespace {

using nlohmann::json;

TEST(CommandHelpers, AnonymousGroupNames) {
    const std::set<std::string> existing = {"*A1", "*A2"};
    std::optional<std::string> name;
    for (std::size_t n = 1; !name; ++n) name = anonymous_group_name(n, existing);
    EXPECT_EQ(*name, "*A3");
}

TEST(CommandHelpers, DirectionParameters) {
    EXPECT_EQ(*json_direction_param(json{{"startTangent", {0, 2}}}, "startTangent"), (doc::Vec2{0, 1}));
    EXPECT_EQ(*json_direction_param(json{{"startTangent", {1e-10, 0}}}, "startTangent"), (doc::Vec2{0, 0}));
    EXPECT_FALSE(*json_direction_param(json::object(), "endTangent"));
    for (const json& bad : {json{0, 0}, json{1e-13, 0}, json("up")}) {
        auto r = json_direction_param(json{{"startTangent", bad}}, "startTangent");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "invalid parameters for `spline`: `startTangent` must be a non-zero direction [dx, dy]");
    }
}

TEST(CommandHelpers, AliasFileProblemsStopAtAHundred) {
    std::vector<std::string> problems;
    for (std::size_t i = 1; i <= 150; ++i) push_pgp_problem(problems, i, "bad");
    ASSERT_EQ(problems.size(), 100u);
    EXPECT_EQ(problems.front(), "line 1: bad");
    EXPECT_EQ(problems.back(), "line 100: bad");
}

TEST(CommandHelpers, RenamedReferences) {
    doc::Insert door;
    door.block = "door";
    doc::Entity ref{doc::Handle{1}, {}, door};
    EXPECT_TRUE(block_reference_matches("DOOR", ref));
    retarget_block_reference("Gate", ref);
    EXPECT_EQ(doc::get<doc::Insert>(ref.kind).block, "Gate");
    doc::Entity leader{doc::Handle{2}, {}, doc::MLeader{}};
    EXPECT_FALSE(block_reference_matches("", leader));
    doc::get<doc::MLeader>(leader.kind).style = "Notes";
    EXPECT_TRUE(style_reference_matches("mleaderstyle", "NOTES", leader));
    EXPECT_FALSE(style_reference_matches("tablestyle", "NOTES", leader));
}

}  // namespace
}  // namespace plandrix::engine
