#include <numbers>

#include <gtest/gtest.h>

#include "engine/command_options.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

TEST(SplineOptions, KeywordsMatchExactly) {
    EXPECT_TRUE(std::holds_alternative<SplineOption::Knots>(spline_option_for_keyword("Knots")->value));
    EXPECT_TRUE(std::holds_alternative<SplineOption::StartTangency>(spline_option_for_keyword("start Tangency")->value));
    EXPECT_TRUE(std::holds_alternative<SplineOption::EndTangency>(spline_option_for_keyword("end Tangency")->value));
    EXPECT_TRUE(std::holds_alternative<SplineOption::Tolerance>(spline_option_for_keyword("toLerance")->value));
    for (const char* other : {"knots", "K", "Knots ", "Undo", "Close", ""}) {
        EXPECT_FALSE(spline_option_for_keyword(other)) << other;
    }
}

TEST(SplineOptions, ObjectStartsEmptyEvenWithHighlightedObjects) {
    Session session;
    session.new_document(false);
    const doc::Handle h = *session.add_entity(doc::Line{{0, 0, 0}, {1, 0, 0}});
    session.settings.pickfirst = true;
    session.set_selection({h});
    auto option = spline_option_for_keyword("Object");
    ASSERT_TRUE(option);
    const auto& object = std::get<SplineOption::Object>(option->value);
    EXPECT_TRUE(object.selection.selection_set.empty());
    EXPECT_TRUE(object.selection.undo_steps.empty());
    EXPECT_FALSE(object.selection.complete || object.selection.single || object.selection.remove_mode);
}

TEST(CellStyleOptions, NeedsADocument) {
    Session session;
    auto r = apply_cell_style_options("Standard", std::nullopt, session, nlohmann::json{{"style", "x"}});
    ASSERT_FALSE(r);
    EXPECT_TRUE(std::holds_alternative<CommandError::NoDocument>(r.error().kind()));
}

TEST(UsableViewports, OnlyViewportsShowingAView) {
    const auto entity = [](auto edit) {
        doc::Viewport vp;
        vp.id = 2;
        vp.width = 4;
        vp.height = 1;
        vp.view_height = 1;
        vp.frozen_layers = {"Walls"};
        edit(vp);
        return doc::Entity{doc::Handle{7}, {}, vp};
    };
    EXPECT_FALSE(usable_viewport(entity([](doc::Viewport& v) { v.id = 1; })));
    EXPECT_FALSE(usable_viewport(entity([](doc::Viewport& v) { v.on = false; })));
    EXPECT_FALSE(usable_viewport(entity([](doc::Viewport& v) { v.height = 0; })));
    EXPECT_FALSE(usable_viewport(entity([](doc::Viewport& v) { v.view_height = 1e-13; })));
    EXPECT_FALSE(usable_viewport(doc::Entity{doc::Handle{8}, {}, doc::Line{}}));
    doc::Entity zero_width = entity([](doc::Viewport& v) { v.width = 0; });
    auto usable = usable_viewport(zero_width);
    ASSERT_TRUE(usable);
    EXPECT_EQ(usable->handle, doc::Handle{7});
    doc::get_if<doc::Viewport>(&zero_width.kind)->frozen_layers.clear();
    EXPECT_EQ(usable->viewport.frozen_layers, std::vector<std::string>{"Walls"});
}

TEST(TypedValueLoci, EachFieldKind) {
    const std::vector<DynamicInputField> fields = {
        {{1, 2}, 0.0, 0}, {{1, 2}, 2.0, 1}, {{0, 0}, 0.0, 2}, {{0, 0}, std::numbers::pi / 2, 3}, {{3, 3}, 0.0, 4}};
    const auto radius = [&](std::size_t i, double t) -> std::optional<double> {
        auto l = typed_value_locus(fields, i, t);
        if (!l) return std::nullopt;
        return std::get<Locus::Circle>(l->value).radius;
    };
    EXPECT_EQ(radius(0, 5), 5.0);
    EXPECT_EQ(std::get<Locus::Circle>(typed_value_locus(fields, 0, 5)->value).center, (doc::Vec2{1, 2}));
    EXPECT_EQ(radius(1, 3), 5.0);
    EXPECT_FALSE(radius(1, -2));     // radius 0
    EXPECT_FALSE(radius(0, 1e-12));  // not above the limit
    EXPECT_EQ(radius(4, 2), 2.0);
    EXPECT_FALSE(typed_value_locus(fields, 5, 1.0));
    EXPECT_FALSE(typed_value_locus(std::span(fields).first(3), 3, 1.0));

    const auto dir = [&](std::size_t i, double t) { return std::get<Locus::Ray>(typed_value_locus(fields, i, t)->value).direction; };
    EXPECT_NEAR(dir(2, 0).x, 1.0, 1e-15);
    EXPECT_NEAR(dir(2, 0).y, 0.0, 1e-15);
    EXPECT_NEAR(dir(3, std::numbers::pi / 2).x, -1.0, 1e-15);
    EXPECT_NEAR(dir(3, std::numbers::pi / 2).y, 0.0, 1e-15);
    EXPECT_FALSE(typed_value_locus(fields, 2, std::nan("")));
    EXPECT_FALSE(typed_value_locus(fields, 0, std::numeric_limits<double>::infinity()));
}

}  // namespace
}  // namespace plandrix::engine
