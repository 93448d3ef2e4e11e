#include <gtest/gtest.h>

#include "engine/cmd/settings/status_toggles.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::settings {
namespace {

using nlohmann::json;

TEST(StatusToggles, FlipOrSetAndSayWhich) {
    Session session;
    const bool before = session.settings.orthomode;
    auto first = session.run_command_json("ortho", json());
    auto second = session.run_command_json("ortho", json());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(session.settings.orthomode, before);
    EXPECT_EQ(first->at("message"), before ? "<Ortho off>" : "<Ortho on>");
    EXPECT_EQ(second->at("message"), before ? "<Ortho on>" : "<Ortho off>");

    session.settings.gridmode = true;
    auto grid = session.run_command_json("grid", json{{"on", true}});
    ASSERT_TRUE(grid);
    EXPECT_EQ(*grid, (json{{"on", true}, {"message", "<Grid on>"}}));
    EXPECT_TRUE(session.settings.gridmode);
}

}  // namespace
}  // namespace plandrix::engine::cmd::settings
