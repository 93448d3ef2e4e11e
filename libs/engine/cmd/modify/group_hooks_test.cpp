#include "engine/cmd/modify/group_hooks.hpp"

#include "engine/cmd/group/group_prompts.hpp"
#include "engine/cmd/inquiry/dist.hpp"
#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

class GroupHooksTest : public ModifyTest {
protected:
    void SetUp() override {
        ModifyTest::SetUp();
        a = line(0, 0, 1, 0);
        b = line(0, 1, 1, 1);
        c = line(0, 2, 1, 2);
        loose = line(0, 3, 1, 3);
        writable().groups = {{"First", "", {a, b}}, {"Second", "", {c}}, {"Third", "", {a}}};
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& g : model().groups) out.push_back(g.name);
        return out;
    }
    doc::Handle a, b, c, loose;
};

TEST_F(GroupHooksTest, PreselectedGroupsGoInPositionOrder) {
    session.set_selection({a, b, loose});
    EXPECT_EQ(*groups::ungroup_start(session), StepOutcome::Done);
    EXPECT_EQ(names(), (std::vector<std::string>{"Second"}));
    const auto& h = session.history_lines;
    ASSERT_GE(h.size(), 2u);
    EXPECT_EQ(h[h.size() - 2], "Group First ungrouped.");
    EXPECT_EQ(h.back(), "Group Third ungrouped.");
    EXPECT_TRUE(session.current_document()->selection.empty());
    EXPECT_TRUE(exists(a));
}

TEST_F(GroupHooksTest, NothingToUngroupLeavesTheSelection) {
    session.set_selection({loose});
    EXPECT_EQ(*groups::ungroup_start(session), StepOutcome::Continue);
    EXPECT_EQ(session.current_document()->selection, (std::vector<doc::Handle>{loose}));
    session.settings.pickfirst = false;
    session.set_selection({c});
    EXPECT_EQ(*groups::ungroup_start(session), StepOutcome::Continue);
    EXPECT_EQ(names().size(), 3u);
    ASSERT_TRUE(groups::ungroup_groups(session, {1, 7}));
    EXPECT_EQ(names(), (std::vector<std::string>{"First", "Third"}));
}

TEST_F(GroupHooksTest, TypedUngroupActsOnThePreselectionWithoutAPrompt) {
    session.set_selection({c, loose});
    ASSERT_TRUE(session.start_command("ungroup"));
    EXPECT_FALSE(session.active.has_value());
    EXPECT_EQ(names(), (std::vector<std::string>{"First", "Third"}));
    EXPECT_EQ(session.history_lines.back(), "Group Second ungrouped.");
    EXPECT_TRUE(session.current_document()->selection.empty());
}

TEST_F(GroupHooksTest, ReportUngroupDissolvesTheGroupsOfTheObjects) {
    struct Case {
        std::vector<doc::Handle> handles;
        std::vector<std::string> left;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {{}, {"First", "Second", "Third"}, {}},
        {{loose}, {"First", "Second", "Third"}, {}},
        {{b}, {"Second", "Third"}, {"Group First ungrouped."}},
        // One object in two groups: both go, reported in list order.
        {{a}, {"Second"}, {"Group First ungrouped.", "Group Third ungrouped."}},
        {{c, loose, b, c}, {"Third"}, {"Group First ungrouped.", "Group Second ungrouped."}},
    };
    const auto groups = model().groups;
    for (const Case& row : cases) {
        writable().groups = groups;
        session.set_selection({loose});
        const std::size_t before = session.history_lines.size();
        auto r = session.report_ungroup(row.handles);
        ASSERT_TRUE(r);
        EXPECT_TRUE(*r);
        EXPECT_EQ(names(), row.left);
        const std::vector<std::string> lines(session.history_lines.begin() + static_cast<std::ptrdiff_t>(before),
                                             session.history_lines.end());
        EXPECT_EQ(lines, row.lines);
        // The objects stay, and so does the selection.
        EXPECT_TRUE(exists(a) && exists(b) && exists(c));
        EXPECT_EQ(session.current_document()->selection, (std::vector<doc::Handle>{loose}));
    }
    Session empty;
    auto r = empty.report_ungroup({a});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), CommandError::no_document());
}

TEST_F(GroupHooksTest, NamesInAnyState) {
    // DIST's measuring steps are not here yet; its name is.
    struct Dist final : inquiry::DistCommand {
        Prompt prompt(const Session&) const override { return Prompt("", {}); }
        StepResult step(Session&, const Input&) override { return StepOutcome::Continue; }
    };
    cmd::groups::GroupCommand group;
    EXPECT_EQ(group.name(), "GROUP");
    group.mode = cmd::groups::GroupCommand::Mode::Description;
    EXPECT_EQ(group.name(), "GROUP");
    cmd::groups::UngroupCommand ungroup;
    ungroup.by_name = true;
    EXPECT_EQ(ungroup.name(), "UNGROUP");
    EXPECT_EQ(Dist{}.name(), "DIST");
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
