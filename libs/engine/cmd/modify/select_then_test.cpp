#include "engine/cmd/modify/select_then.hpp"

#include <cmath>
#include <numbers>

#include "engine/cmd/modify/typed_modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

class SelectThenTest : public TypedModifyTest {
protected:
    Prompt prompt() { return *session.prompt(); }
    void start(std::string_view name, std::vector<doc::Handle> preselected) {
        session.set_selection(std::move(preselected));
        ASSERT_TRUE(session.start_command(name));
    }
    void expect_line(doc::Handle h, doc::Vec2 a, doc::Vec2 b) {
        const auto& l = kind<doc::Line>(h);
        EXPECT_NEAR(l.a.x, a.x, 1e-9);
        EXPECT_NEAR(l.a.y, a.y, 1e-9);
        EXPECT_NEAR(l.b.x, b.x, 1e-9);
        EXPECT_NEAR(l.b.y, b.y, 1e-9);
    }
};

TEST_F(SelectThenTest, NamesOfTheOperations) {
    const std::pair<ModifyOp, std::string_view> names[] = {
        {ModifyOp::Erase, "ERASE"},   {ModifyOp::Move, "MOVE"},     {ModifyOp::Copy, "COPY"},
        {ModifyOp::Rotate, "ROTATE"}, {ModifyOp::Scale, "SCALE"},   {ModifyOp::Mirror, "MIRROR"},
        {ModifyOp::Explode, "EXPLODE"}, {ModifyOp::Join, "JOIN"},
    };
    int code = 0;
    for (const auto& [op, name] : names) {
        EXPECT_EQ(SelectThenCommand(op).name(), name);
        EXPECT_EQ(static_cast<int>(op), code++);  // the one-byte codes 0 to 7
    }
    EXPECT_EQ(MoveCopyCommand(ModifyOp::Copy).name(), "COPY");
}

TEST_F(SelectThenTest, RotateByTypedAngleBecomesTheNextDefault) {
    const doc::Handle h = line(1, 0, 2, 0);
    start("ro", {h});
    EXPECT_EQ(prompt().message, "Specify base point");
    point(0, 0);
    EXPECT_EQ(prompt().message, "Specify rotation angle");
    EXPECT_EQ(prompt().default_value, "0");
    EXPECT_EQ(session.active->command->preview(session, {0, 1}).size(), 2u);  // the line and the rubber band
    text("abc");
    EXPECT_EQ(last_line(), "Requires an angle or point.");
    text("90");
    EXPECT_FALSE(session.active.has_value());
    expect_line(h, {0, 1}, {0, 2});
    EXPECT_EQ(session.current_document()->undo.steps.back().label, "Rotate");
    // Enter takes the last angle.
    start("rotate", {h});
    point(0, 0);
    EXPECT_EQ(prompt().default_value, "90");
    enter();
    expect_line(h, {-1, 0}, {-2, 0});
    // Reference: from 90 degrees to 180 turns a further quarter, as a copy.
    start("rotate", {h});
    point(0, 0);
    keyword("Copy");
    EXPECT_EQ(last_line(), "Rotating/scaling a copy of the selected objects.");
    keyword("Reference");
    EXPECT_EQ(prompt().message, "Specify the reference angle");
    text("90");
    EXPECT_EQ(prompt().message, "Specify the new angle");
    const std::size_t before = count();
    text("180");
    EXPECT_EQ(count(), before + 1);
    expect_line(h, {-1, 0}, {-2, 0});
    EXPECT_NEAR(session.last_rotation, std::numbers::pi / 2, 1e-12);  // reference turns leave it alone
}

TEST_F(SelectThenTest, ScaleByFactorReferenceAndRefusals) {
    const doc::Handle h = line(1, 0, 2, 0);
    start("sc", {h});
    point(0, 0);
    EXPECT_EQ(prompt().default_value, "1.0000");
    text("0");  // nothing to scale by: ends quietly
    EXPECT_FALSE(session.active.has_value());
    expect_line(h, {1, 0}, {2, 0});
    EXPECT_TRUE(session.selection().empty());

    start("scale", {h});
    point(0, 0);
    keyword("Reference");
    EXPECT_EQ(prompt().message, "Specify reference length");
    text("0");
    EXPECT_EQ(last_line(), "Requires a positive number.");
    EXPECT_EQ(prompt().message, "Specify reference length");
    text("2");
    EXPECT_EQ(prompt().message, "Specify new length");
    text("5");
    expect_line(h, {2.5, 0}, {5, 0});
    start("scale", {h});
    point(0, 0);
    EXPECT_EQ(prompt().default_value, "2.5000");
}

TEST_F(SelectThenTest, MirrorKeepsOrErasesTheSources) {
    const doc::Handle h = line(1, 1, 2, 1);
    start("mi", {h});
    EXPECT_EQ(prompt().message, "Specify first point of mirror line");
    point(0, 0);
    point(0, 0);
    EXPECT_EQ(last_line(), "Mirror line points must differ.");
    point(10, 0);
    EXPECT_EQ(prompt().message, "Erase source objects?");
    const std::size_t before = count();
    enter();
    EXPECT_EQ(count(), before + 1);
    expect_line(h, {1, 1}, {2, 1});
    start("mirror", {h});
    point(0, 0);
    point(10, 0);
    text("Yes please");
    EXPECT_EQ(count(), before + 1);
    expect_line(h, {1, -1}, {2, -1});
}

TEST_F(SelectThenTest, MoveCopyAndDisplacement) {
    const doc::Handle h = line(0, 0, 1, 0);
    start("m", {h});
    EXPECT_EQ(prompt().keywords, (std::vector<std::string>{"Displacement"}));
    point(1, 1);
    EXPECT_EQ(prompt().message, "Specify second point or <use first point as displacement>");
    point(4, 5);
    expect_line(h, {3, 4}, {4, 4});
    start("move", {h});
    keyword("Displacement");
    EXPECT_EQ(prompt().message, "Specify displacement");
    EXPECT_EQ(prompt().default_value, "0,0");
    point(-3, -4);
    expect_line(h, {0, 0}, {1, 0});

    const std::size_t before = count();
    start("co", {h});
    point(0, 0);
    for (int i = 1; i <= 3; ++i) point(0, i);
    keyword("Undo");  // no effect of its own: the prompt stands
    EXPECT_EQ(prompt().message, "Specify second point");
    keyword("Exit");
    EXPECT_FALSE(session.active.has_value());
    EXPECT_EQ(count(), before + 3);
    start("copy", {h});
    enter();  // Enter at the base point asks for a displacement too
    point(0, 9);
    EXPECT_EQ(count(), before + 4);
}

TEST_F(SelectThenTest, EraseExplodeAndJoin) {
    const doc::Handle gone = line(0, 0, 1, 0);
    start("e", {gone});
    EXPECT_FALSE(session.active.has_value());
    EXPECT_FALSE(exists(gone));

    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}}, {{1, 0}}, {{1, 1}}};
    const doc::Handle poly = add(pl);
    start("x", {poly});
    EXPECT_FALSE(exists(poly));

    const doc::Handle a = line(10, 0, 11, 0);
    const doc::Handle b = line(11, 0, 12, 1);
    start("j", {a, b});
    EXPECT_EQ(last_line(), "2 objects joined into 1 polyline");
    EXPECT_FALSE(exists(a));
    const doc::Handle c = line(20, 0, 21, 0);
    start("join", {c});
    EXPECT_EQ(last_line(), "Select at least two objects to join.");
    EXPECT_FALSE(session.active.has_value());

    const doc::Handle arc = add(doc::Arc{{0, 0, 0}, 2, 0, std::numbers::pi});
    start("join", {arc});
    EXPECT_EQ(prompt().message, "Select arcs to join to source");
    keyword("cLose");
    EXPECT_EQ(last_line(), "The arc is now a circle.");
    EXPECT_TRUE(doc::holds_alternative<doc::Circle>(entity(arc).kind));
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
