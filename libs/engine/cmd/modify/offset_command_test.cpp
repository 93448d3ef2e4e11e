#include "engine/cmd/modify/offset_command.hpp"

#include "engine/cmd/modify/typed_modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

class OffsetCommandTest : public TypedModifyTest {
protected:
    std::optional<std::int64_t> header_int(std::string_view name) {
        const doc::HeaderValue* v = model().header.get(name);
        return v == nullptr ? std::nullopt : v->as_i64();
    }
};

TEST_F(OffsetCommandTest, TypedDistanceThenSideStoresTheDistanceAndEnds) {
    const doc::Handle source = line(0, 0, 10, 0);
    session.set_selection({});
    ASSERT_TRUE(session.start_command("o"));
    EXPECT_EQ(last_line(), "Current settings: Erase source=No  Layer=Source  OFFSETGAPTYPE=0");
    EXPECT_EQ(session.prompt()->message, "Specify offset distance");
    EXPECT_EQ(session.prompt()->keywords, (std::vector<std::string>{"Through", "Erase", "Layer"}));
    EXPECT_EQ(session.prompt()->default_value, "Through");
    for (const char* bad : {"0", "-2", "abc"}) {
        text(bad);
        EXPECT_EQ(last_line(), "Requires a positive distance.") << bad;
    }
    text("2.5");
    EXPECT_EQ(model().header.get_f64("OFFSETDIST", 0.0), 2.5);
    EXPECT_EQ(session.prompt()->message, "Select object to offset");
    keyword("Multiple");  // ignored without a picked object
    EXPECT_EQ(session.prompt()->message, "Select object to offset");
    point(5, 0);
    EXPECT_EQ(session.current_document()->selection, (std::vector<doc::Handle>{source}));
    EXPECT_EQ(session.prompt()->message, "Specify point on side to offset");
    ASSERT_EQ(session.active->command->preview(session, {5, 4}).size(), 1u);
    point(5, 4);
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(session.prompt()->message, "Select object to offset");
    point(50, 50);
    EXPECT_EQ(last_line(), "*Invalid selection*");
    enter();
    EXPECT_FALSE(session.active.has_value());
    EXPECT_EQ(session.current_document()->undo.steps.back().label, "Offset");
    // The stored distance is the next default.
    ASSERT_TRUE(session.start_command("offset"));
    EXPECT_EQ(session.prompt()->default_value, "2.5");
}

TEST_F(OffsetCommandTest, TwoPointsAndEnterWithoutAStoredDistance) {
    line(0, 0, 10, 0);
    ASSERT_TRUE(session.start_command("offset"));
    point(1, 1);
    EXPECT_EQ(session.prompt()->message, "Specify second point");
    EXPECT_EQ(session.prompt()->base, (doc::Vec2{1, 1}));
    point(1, 1);
    EXPECT_EQ(last_line(), "Requires a positive distance.");
    point(4, 5);
    EXPECT_EQ(model().header.get_f64("OFFSETDIST", 0.0), 5.0);
    enter();
    EXPECT_FALSE(session.active.has_value());
    // Enter with OFFSETDIST unset turns Through on.
    session.new_document(false);
    const doc::Handle source = line(0, 0, 10, 0);
    ASSERT_TRUE(session.start_command("offset"));
    enter();
    point(5, 0);
    EXPECT_EQ(session.prompt()->message, "Specify through point");
    point(5, -3);
    ASSERT_EQ(count(), 2u);
    for (const doc::Entity& e : model().model.iter()) {
        if (e.handle != source) {
            EXPECT_EQ(doc::get<doc::Line>(e.kind).a.y, -3.0);
        }
    }
}

TEST_F(OffsetCommandTest, OptionsStoreTheirSettings) {
    ASSERT_TRUE(session.start_command("offset"));
    keyword("Erase");
    EXPECT_EQ(session.prompt()->message, "Erase source object after offsetting?");
    EXPECT_EQ(session.prompt()->default_value, "No");
    text("yep");
    EXPECT_EQ(header_int("OFFSETERASE"), 1);
    keyword("Layer");
    text("maybe");
    EXPECT_EQ(last_line(), "Invalid option keyword.");
    EXPECT_EQ(session.prompt()->message, "Enter layer option for offset objects");
    text("C");
    EXPECT_EQ(header_int("OFFSETLAYER"), 1);
    EXPECT_EQ(session.prompt()->message, "Specify offset distance");
    keyword("Layer");
    enter();  // back without change
    EXPECT_EQ(header_int("OFFSETLAYER"), 1);
    EXPECT_EQ(session.prompt()->message, "Specify offset distance");
}

TEST_F(OffsetCommandTest, MultipleModeAndUndoKeepSettingsChangedSince) {
    const doc::Handle source = add(doc::Circle{{0, 0, 0}, 5.0});
    ASSERT_TRUE(session.start_command("offset"));
    text("1");
    point(5, 0);
    keyword("Multiple");
    EXPECT_EQ(session.prompt()->keywords, (std::vector<std::string>{"Exit", "Undo"}));
    EXPECT_EQ(session.prompt()->default_value, "next object");
    point(10, 0);
    point(0, 0);
    EXPECT_EQ(count(), 3u);
    writable().header.set("OFFSETERASE", doc::HeaderValue::Int{1});
    keyword("Undo");
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(header_int("OFFSETERASE"), 1);
    EXPECT_EQ(session.current_document()->selection, (std::vector<doc::Handle>{source}));
    keyword("Undo");
    EXPECT_EQ(count(), 1u);
    keyword("Undo");
    EXPECT_EQ(last_line(), "Nothing to undo.");
    enter();  // ends multiple mode, asks for the next object
    EXPECT_EQ(session.prompt()->message, "Select object to offset");
    keyword("Exit");
    EXPECT_FALSE(session.active.has_value());
}

TEST_F(OffsetCommandTest, PickFirstCircleIsTakenAtStart) {
    const doc::Handle circle = add(doc::Circle{{0, 0, 0}, 5.0});
    session.settings.pickfirst = true;
    session.set_selection({circle});
    ASSERT_TRUE(session.start_command("offset"));
    text("2");
    EXPECT_EQ(session.prompt()->message, "Specify point on side to offset");
    point(20, 0);
    ASSERT_EQ(count(), 2u);
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
