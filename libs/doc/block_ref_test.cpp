#include "doc/block_ref.hpp"

#include <cmath>
#include <numbers>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "geom/plane_testing.hpp"

namespace plandrix::doc {
namespace {

using geom::testing_support::NearVec;

Insert reference(Vec3 at, double sx, double sy, double rotation) {
    Insert ins;
    ins.insert = at;
    ins.scale = {sx, sy, 1};
    ins.rotation = rotation;
    return ins;
}

TEST(BlockTransform, PlacesTheBasePointAtTheInsertionPoint) {
    struct Case {
        const char* name;
        Insert ins;
        Vec2 block_point;
        Vec2 placed;
    };
    const Case cases[] = {
        {"base point", reference({10, 5, 9}, 2, 3, 0), {1, 1}, {10, 5}},
        {"scaled", reference({10, 5, 0}, 2, 3, 0), {2, 1}, {12, 5}},
        {"scaled in y", reference({10, 5, 0}, 2, 3, 0), {1, 2}, {10, 8}},
        {"turned a quarter", reference({10, 5, 0}, 2, 3, std::numbers::pi / 2), {2, 1}, {10, 7}},
        {"mirrored", reference({10, 5, 0}, -2, 3, 0), {2, 2}, {8, 8}},
    };
    for (const Case& c : cases)
        EXPECT_THAT(block_transform(c.ins, {1, 1}).apply(c.block_point), NearVec(c.placed, 1e-12)) << c.name;

    const geom::Affine2 plain = block_transform(reference({0, 0, 0}, 2, 3, 0.4), {0, 0});
    const geom::Affine2 mirrored = block_transform(reference({0, 0, 0}, -2, 3, 0.4), {0, 0});
    EXPECT_EQ(mirrored.a, -plain.a);
    EXPECT_EQ(mirrored.b, -plain.b);
    EXPECT_EQ(mirrored.c, plain.c);
    EXPECT_EQ(mirrored.d, plain.d);
}

TEST(AttribMultilineText, StoredContentsKeepTheirFormattingWhileTheValueAgrees) {
    Attrib single;
    single.text.value = "x";
    EXPECT_FALSE(multiline_text(single).has_value());

    Attrib att;
    att.text.value = "Line 1\nLine 2";
    att.multiline = MultilineAttrib{MText{}, "Line 1\nLine 2"};
    att.multiline->mtext.contents = "{\\fArial;Line 1}\\PLine 2";
    att.multiline->mtext.height = 2.5;
    att.multiline->mtext.insert = {1, 2, 3};
    const std::optional<MText> same = multiline_text(att);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(*same, att.multiline->mtext);

    att.text.value = "a{b}\\c\r\nd";
    const std::optional<MText> changed = multiline_text(att);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->contents, "a\\{b\\}\\\\c\\Pd");
    EXPECT_EQ(changed->height, 2.5);
    EXPECT_EQ(changed->insert, (Vec3{1, 2, 3}));
}

TEST(AttribEffectiveCommon, OwnPropertiesOverrideTheReference) {
    Common ref;
    ref.layer = "WALLS";
    ref.color = Color::index(3);
    ref.linetype = "DASHED";
    ref.lineweight = Lineweight{Lineweight::Mm100{50}};
    ref.ltscale = 2;
    ref.visible = false;
    ref.thickness = 4;

    EXPECT_EQ(effective_common(AttribProps{}, ref), ref);

    AttribProps own;
    own.layer = "TEXT";
    own.color = Color::by_block();
    own.linetype = "Continuous";
    own.lineweight = Lineweight{Lineweight::Default{}};
    const Common c = effective_common(own, ref);
    EXPECT_EQ(c.layer, "TEXT");
    EXPECT_EQ(c.color, Color::by_block());
    EXPECT_EQ(c.linetype, "Continuous");
    EXPECT_EQ(c.lineweight, Lineweight{Lineweight::Default{}});
    EXPECT_EQ(c.ltscale, 2);
    EXPECT_FALSE(c.visible);
    EXPECT_EQ(c.thickness, 4);

    AttribProps only_colour;
    only_colour.color = Color::index(1);
    const Common partly = effective_common(only_colour, ref);
    EXPECT_EQ(partly.layer, "WALLS");
    EXPECT_EQ(partly.color, Color::index(1));
}

TEST(MultilineAttribTransformed, MovesTheTextAndKeepsReadAs) {
    MultilineAttrib m{MText{}, "raw"};
    m.mtext.insert = {1, 0, 4};
    m.mtext.height = 1;
    const MultilineAttrib moved = transformed(m, geom::Affine2{0, 2, -2, 0, 0, 0});
    EXPECT_EQ(moved.read_as, "raw");
    EXPECT_THAT(moved.mtext.insert.xy(), NearVec(Vec2{0, 2}, 1e-15));
    EXPECT_EQ(moved.mtext.insert.z, 4);
    EXPECT_EQ(moved.mtext.height, 2);
    EXPECT_NEAR(moved.mtext.rotation, std::numbers::pi / 2, 1e-15);
}

}  // namespace
}  // namespace plandrix::doc
