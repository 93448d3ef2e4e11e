#include "doc/hatch_patterns.hpp"

#include <cstddef>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "doc/header.hpp"
#include "doc/linetype.hpp"

namespace plandrix::doc {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(BuiltinHatchPatterns, LibraryInOrderWithEveryFamily) {
    auto all = builtin_hatch_patterns();
    ASSERT_EQ(all.size(), 23u);
    EXPECT_EQ(all.front().name, "SOLID");
    EXPECT_EQ(all.back().name, "AR-SAND");
    std::size_t families = 0;
    for (const auto& p : all) families += p.lines.size();
    EXPECT_EQ(families, 52u);

    EXPECT_THAT(all.front().lines, IsEmpty());
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_FALSE(all[i].lines.empty()) << all[i].name;

    // Values stored as they stand: a gap first, unnormalised angles, the
    // full GRASS spacing.
    auto brick = *find_pattern(all, "BRICK");
    EXPECT_EQ(brick.lines[2], (PatternLine{90, {0.25, 0}, {0, 0.5}, {-0.25, 0.25}}));
    EXPECT_EQ(find_pattern(all, "AR-CONC")->lines[1].angle, 355);
    EXPECT_EQ(find_pattern(all, "AR-SAND")->lines[2],
              (PatternLine{-32.5, {0, 0}, {1.456, 2.0992}, {0, -4.32, 0, -1.76}}));
    EXPECT_EQ(find_pattern(all, "GRASS")->lines[0].delta[1], 0.7071067811865476);
    EXPECT_EQ(find_pattern(all, "ANSI35")->description, "Fire brick, refractory");
}

TEST(BuiltinHatchPatterns, EachCallGivesAFreshList) {
    auto first = builtin_hatch_patterns();
    first[1].lines.clear();
    first[1].name = "CHANGED";
    auto second = builtin_hatch_patterns();
    EXPECT_EQ(second[1].name, "ANSI31");
    EXPECT_EQ(second[1].lines.size(), 1u);
}

TEST(BuiltinHatchPatterns, FoundByNameIgnoringAsciiCaseOnly) {
    struct Case {
        const char* name;
        const char* found;  // nullptr: nothing
    };
    for (auto c : {Case{"ansi31", "ANSI31"}, Case{"Ansi31", "ANSI31"}, Case{"ar-conc", "AR-CONC"},
                   Case{"solid", "SOLID"}, Case{"ANSI3", nullptr}, Case{"ANSI31 ", nullptr}, Case{"", nullptr}}) {
        auto p = builtin_hatch_pattern(c.name);
        if (c.found) {
            ASSERT_TRUE(p) << c.name;
            EXPECT_EQ(p->name, c.found);
        } else {
            EXPECT_FALSE(p) << c.name;
        }
    }
    EXPECT_THAT(builtin_hatch_pattern("SOLID")->lines, IsEmpty());

    // The first of equal names wins; characters beyond ASCII must match.
    std::vector<HatchPattern> list{{"Über", "a", {}}, {"über", "b", {}}, {"ÜBER", "c", {}}};
    EXPECT_EQ(find_pattern(list, "üBER")->description, "b");
    EXPECT_EQ(find_pattern(list, "ÜBER")->description, "a");
    EXPECT_FALSE(find_pattern(list, "UBER"));
    EXPECT_FALSE(find_pattern(std::vector<HatchPattern>{}, "x"));
}

TEST(BuiltinHatchPatterns, MetricDrawingGetsMillimetres) {
    for (HeaderValue measurement :
         {HeaderValue(HeaderValue::Int{1}), HeaderValue(HeaderValue::Text{"1"}), HeaderValue(HeaderValue::Real{1.0}),
          HeaderValue(HeaderValue::Real{0.6})}) {
        Document drawing;
        drawing.header.set("MEASUREMENT", measurement);
        auto ansi31 = builtin_hatch_pattern_for_drawing(drawing, "ansi31");
        ASSERT_TRUE(ansi31);
        EXPECT_EQ(ansi31->lines[0], (PatternLine{45, {0, 0}, {0, 3.175}, {}}));
        auto ansi33 = builtin_hatch_pattern_for_drawing(drawing, "ANSI33");
        EXPECT_EQ(ansi33->lines[1], (PatternLine{45, {0.176777 * 25.4, 0}, {0, 6.35}, {3.175, -1.5875}}));
        EXPECT_EQ(ansi33->lines[1].origin[0], 4.490135799999999);
    }
    EXPECT_EQ(builtin_hatch_pattern_for_drawing(Document::new_metric(), "NET")->lines[1].delta[1], 3.175);
    EXPECT_FALSE(builtin_hatch_pattern_for_drawing(Document::new_metric(), "NOPE"));
}

TEST(BuiltinHatchPatterns, OtherDrawingsKeepInches) {
    auto inches = builtin_hatch_pattern("ANSI33");
    Document without;
    EXPECT_EQ(builtin_hatch_pattern_for_drawing(without, "ANSI33"), inches);
    for (HeaderValue measurement :
         {HeaderValue(HeaderValue::Int{0}), HeaderValue(HeaderValue::Int{2}), HeaderValue(HeaderValue::Text{"metric"}),
          HeaderValue(HeaderValue::Real{1.5}), HeaderValue(HeaderValue::Point{})}) {
        Document drawing;
        drawing.header.set("MEASUREMENT", measurement);
        EXPECT_EQ(builtin_hatch_pattern_for_drawing(drawing, "ANSI33"), inches);
    }
}

TEST(BuiltinLinetypes, LibraryInOrder) {
    auto all = builtin_linetypes();
    ASSERT_EQ(all.size(), 19u);
    EXPECT_EQ(all.front().name, "BORDER");
    EXPECT_EQ(all.back().name, "ZIGZAG");
    EXPECT_EQ(all[3].description, "Center (2x) ________  __  ________");
    EXPECT_EQ(all.back().description, "Zig zag /\\/\\/\\/\\/");

    for (const auto& lt : all) {
        ASSERT_FALSE(lt.pattern.empty()) << lt.name;
        for (std::size_t i = 0; i < lt.pattern.size(); ++i) {
            const auto& e = lt.pattern[i];
            bool fence_text = lt.name == "FENCELINE1" && i == 1;
            EXPECT_EQ(e.text.has_value(), fence_text) << lt.name << " " << i;
            EXPECT_FALSE(e.shape) << lt.name;
            if (!fence_text) {
                EXPECT_FALSE(e.style);
                EXPECT_EQ(e.scale, 1.0);
                EXPECT_EQ(e.offset, (Vec2{0, 0}));
            }
            EXPECT_EQ(e.rotation, 0.0);
            EXPECT_FALSE(e.absolute);
        }
    }
    const auto& fence = all[17];
    ASSERT_EQ(fence.name, "FENCELINE1");
    ASSERT_EQ(fence.pattern.size(), 4u);
    EXPECT_EQ(fence.pattern[1].length, -0.1);
    EXPECT_EQ(fence.pattern[1].text, "o");
    EXPECT_EQ(fence.pattern[1].style, "Standard");
    EXPECT_EQ(fence.pattern[1].scale, 0.1);
    EXPECT_EQ(fence.pattern[1].offset, (Vec2{-0.035, -0.035}));

    all[0].pattern.clear();
    EXPECT_EQ(builtin_linetypes()[0].pattern.size(), 6u);
}

TEST(BuiltinLinetypes, ToMetricScalesLengthsOffsetsAndTextScale) {
    auto metric = builtin_linetypes_to_metric(builtin_linetypes());
    ASSERT_EQ(metric.size(), 19u);
    std::vector<double> center;
    for (const auto& e : metric[1].pattern) center.push_back(e.length);
    EXPECT_THAT(center, ElementsAre(31.75, -6.35, 6.35, -6.35));
    EXPECT_EQ(metric[1].description, "Center ____ _ ____ _ ____");

    const auto& fence = metric[17].pattern;
    EXPECT_EQ(fence[1].scale, 0.1 * 25.4);
    EXPECT_EQ(fence[1].offset, (Vec2{-0.035 * 25.4, -0.035 * 25.4}));
    EXPECT_NEAR(fence[1].offset.x, -0.889, 1e-12);
    EXPECT_EQ(fence[0].scale, 1.0);
    EXPECT_EQ(fence[3].scale, 1.0);

    // A shape element's scale is a size too.
    Linetype shaped{"S", "", {LinetypeElement{}}};
    shaped.pattern[0].shape = 3;
    shaped.pattern[0].scale = 2;
    shaped.pattern[0].rotation = 1.5;
    auto out = builtin_linetypes_to_metric({shaped});
    EXPECT_EQ(out[0].pattern[0].scale, 50.8);
    EXPECT_EQ(out[0].pattern[0].rotation, 1.5);
}

}  // namespace
}  // namespace plandrix::doc
