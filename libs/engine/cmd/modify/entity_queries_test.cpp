#include "engine/cmd/modify/entity_queries.hpp"

#include <gtest/gtest.h>

#include "engine/cmd/modify/calc_arguments.hpp"
#include "engine/cmd/modify/spline_sequences.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using namespace queries;

class EntityQueriesTest : public ::testing::Test {
protected:
    doc::Handle add(doc::EntityKind kind, std::string layer = "0") {
        doc::Common common;
        common.layer = std::move(layer);
        return *document.add_entity(doc::Space::model(), std::move(common), std::move(kind));
    }
    doc::Document document;
    std::uint64_t next = 0x1000;
};

TEST_F(EntityQueriesTest, SearchesAnswerTheFirstMatchInDrawingOrder) {
    doc::Text text;
    add(text);
    add(text);
    doc::Dimension dim;
    const doc::Handle d = add(dim);
    doc::Leader leader;
    const doc::Handle l = add(leader, "Notes");
    EXPECT_EQ(find_annotation_of_category(document.model, 1)->handle, d);  // texts come first
    EXPECT_EQ(find_annotation_of_category(document.model, 2)->handle, l);
    EXPECT_EQ(find_entity_on_layer(document.model, "NOTES")->handle, l);
    EXPECT_EQ(find_entity_in_set(document.model, {l, d})->handle, d);

    doc::Viewport sheet;
    sheet.id = 1;
    sheet.height = sheet.view_height = 10;
    doc::Viewport flat;
    flat.id = 2;
    flat.height = 10;
    flat.view_height = 0;
    doc::Viewport usable;
    usable.id = 3;
    usable.height = usable.view_height = 5;
    doc::Store space;
    for (const doc::Viewport& vp : {sheet, flat, usable}) space.insert(doc::Entity{doc::Handle{next++}, {}, vp});
    EXPECT_EQ(find_space_viewport(space)->id, 3u);

    doc::AttDef title;
    title.tag = "TITLE";
    doc::Store block;
    block.insert(doc::Entity{doc::Handle{next++}, {}, title});
    EXPECT_NE(find_attdef_by_tag(block, "Title"), nullptr);
    EXPECT_TRUE(block_has_attdef(block));
    EXPECT_FALSE(block_has_attdef(document.model));
}

TEST_F(EntityQueriesTest, ChangedEntitiesAndFileReferences) {
    const doc::Handle a = add(doc::Line{{0, 0, 0}, {1, 0, 0}});
    doc::Document other = document;
    EXPECT_EQ(find_changed_entity(document.model, other), nullptr);
    add(doc::Hatch{});  // a hatch is never reported
    EXPECT_EQ(find_changed_entity(document.model, other), nullptr);
    (void)other.entity_for_edit(a, [](doc::Entity& e) { e.kind = doc::Line{{0, 0, 0}, {2, 0, 0}}; });
    EXPECT_EQ(find_changed_entity(document.model, other)->handle, a);

    doc::Image blanks;
    blanks.path = "   ";
    add(blanks);
    EXPECT_FALSE(any_relative_file_reference(document.model));
    doc::Image bare;
    bare.path = "photo.png";
    const doc::Handle img = add(bare);
    EXPECT_TRUE(any_relative_file_reference(document.model));
    EXPECT_EQ(images_with_other_path(document, "   "), (std::vector<doc::Handle>{img}));
}

TEST(SplineSequences, PeriodicKnotsAndWeights) {
    const std::vector<double> pattern{0, 1, 2};
    EXPECT_EQ(periodic_knots(pattern, 3, 2, 0, 7), (std::vector<double>{-2, -1, 0, 1, 2, 3, 4}));
    EXPECT_TRUE(periodic_knots(pattern, 3, 2, 4, 4).empty());
    geom::Spline s;
    s.control = {{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(weights_in_range(s, 0, 3), (std::vector<double>{1, 1, 1}));
    s.weights = {2, 3};
    EXPECT_EQ(weights_in_range(s, 1, 3), (std::vector<double>{3, 1}));
}

TEST(CalcArguments, NumbersAreTakenInOrderUpToTheFirstFault) {
    const std::vector<CalcArgument> args{3.0, 4.0, 5.0};
    EXPECT_EQ(*number_arguments("dist", args, 2), (std::vector<double>{3, 4}));
    EXPECT_EQ(number_arguments("dist", {3.0}, 2).error(), "`dist` needs more arguments");
    EXPECT_EQ(number_arguments("dist", {doc::Vec2{1, 1}, 4.0}, 2).error(), "dist needs a number, not a point");
    EXPECT_EQ(*number_arguments("dist", {3.0, doc::Vec2{1, 1}}, 1), (std::vector<double>{3}));
    EXPECT_TRUE(number_arguments("pi", {}, 0)->empty());
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
