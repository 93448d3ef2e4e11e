#include "engine/cmd/modify/centermark.hpp"

#include "doc/text.hpp"
#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;

class CenterMarkTest : public ModifyTest {
protected:
    doc::Line line_of(const json& h) { return kind<doc::Line>(doc::Handle{*doc::Handle::parse_hex(h.get<std::string>())}); }
    std::size_t center_linetypes() {
        std::size_t n = 0;
        for (const auto& l : model().linetypes) n += doc::text::iequals(l.name, "center");
        return n;
    }
};

TEST_F(CenterMarkTest, MarksReachPastTheCurveByTheExtension) {
    const doc::Handle c = add(doc::Circle{{10, 10, 0}, 5});
    const doc::Handle l = line(0, 0, 1, 0);
    auto r = run("centermark", {{"handles", {hex(c), hex(l)}}});
    EXPECT_EQ(r.error().message(), "Select a circle or arc.");  // after the circle's lines were made
    auto again = run("centermark", {{"handle", hex(c)}});
    ASSERT_TRUE(again) << again.error().message();
    ASSERT_EQ((*again)["handles"].size(), 2u);
    const doc::Line h = line_of((*again)["handles"][0]);
    EXPECT_NEAR(h.a.x, 4.88, 1e-12);
    EXPECT_NEAR(h.b.x, 15.12, 1e-12);
    EXPECT_NEAR(line_of((*again)["handles"][1]).a.y, 4.88, 1e-12);
    EXPECT_EQ(entity(doc::Handle{*doc::Handle::parse_hex((*again)["handles"][0].get<std::string>())}).common.linetype,
              "CENTER");
    EXPECT_EQ(center_linetypes(), 1u);  // added once

    writable().header.set_str("CENTEREXE", " 2 ");
    auto wide = run("centermark", {{"handle", hex(c)}});
    EXPECT_NEAR(line_of((*wide)["handles"][0]).a.x, 3.0, 1e-12);
    writable().header.set_str("CENTEREXE", "two");
    EXPECT_NEAR(line_of((*run("centermark", {{"handle", hex(c)}}))["handles"][0]).a.x, 4.88, 1e-12);
}

TEST_F(CenterMarkTest, CenterLineRunsMidwayBetweenTheLines) {
    const doc::Handle a = line(0, 0, 10, 0);
    const doc::Handle b = line(10, 4, 0, 4);
    auto r = run("centerline", {{"h1", hex(a)}, {"h2", hex(b)}});
    ASSERT_TRUE(r) << r.error().message();
    const doc::Line c = line_of((*r)["handle"]);
    EXPECT_NEAR(c.a.x, -0.12, 1e-12);
    EXPECT_NEAR(c.a.y, 2.0, 1e-12);
    EXPECT_NEAR(c.b.x, 10.12, 1e-12);
    const doc::Handle d1 = line(1, 1, 1, 1);
    const doc::Handle d2 = line(3, 3, 3, 3);
    EXPECT_EQ(run("centerline", {{"h1", hex(d1)}, {"h2", hex(d2)}}).error().message(),
              "The lines do not define a center line.");
    EXPECT_EQ(run("centerline", {{"h2", hex(b)}}).error(), CommandError::invalid_params("centerline", "`h1` is required"));
}

TEST_F(CenterMarkTest, PickByPickPrompts) {
    add(doc::Circle{{0, 0, 0}, 1});
    add(doc::Circle{{10, 0, 0}, 1});
    line(0, 20, 10, 20);
    ASSERT_TRUE(session.start_command("centerline"));
    EXPECT_EQ(session.prompt()->message, "Select first line");
    ASSERT_TRUE(session.handle_input(Input::Point{{1, 0}}));
    EXPECT_EQ(session.history_lines.back(), "Select a line.");
    EXPECT_EQ(session.prompt()->message, "Select first line");
    ASSERT_TRUE(session.handle_input(Input::Point{{50, 50}}));
    EXPECT_EQ(session.history_lines.back(), "*Invalid selection*");
    ASSERT_TRUE(session.handle_input(Input::Point{{5, 20}}));
    EXPECT_EQ(session.prompt()->message, "Select second line");
    ASSERT_TRUE(session.handle_input(Input::Enter{}));

    session.set_selection({doc::Handle{0x1}});
    ASSERT_TRUE(session.start_command("centermark"));
    EXPECT_TRUE(session.current_document()->selection.empty());
    const std::uint64_t before = model().model.len();
    ASSERT_TRUE(session.handle_input(Input::Point{{1, 0}}));
    ASSERT_TRUE(session.handle_input(Input::Point{{11, 0}}));
    EXPECT_EQ(session.prompt()->message, "Select circle or arc to add center mark");
    ASSERT_TRUE(session.handle_input(Input::Enter{}));
    EXPECT_FALSE(session.prompt());
    EXPECT_EQ(model().model.len(), before + 4);
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
