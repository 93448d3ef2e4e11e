#include "engine/cmd/hatch/origin.hpp"

#include <limits>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/cmd/hatch/test_support.hpp"

namespace plandrix::engine::cmd::hatch {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::HatchDrawing;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(HatchOriginModes, Words) {
    const std::pair<const char*, std::optional<std::uint8_t>> cases[] = {
        {"usecurrent", 0},   {"use current", 0}, {"Current", 0},     {"bottomleft", 1},  {"BOTTOM_LEFT", 1},
        {"Bottom-Left", 1},  {"bottomRight", 2}, {"top right", 3},   {"top-right", 3},   {"topleft", 4},
        {"CENTRE", 5},       {"CENTER", 5},      {"middle", {}},     {"", {}},           {"top rightt", {}},
        {"\u00e9center", {}},
    };
    for (const auto& [text, mode] : cases) EXPECT_EQ(parse_hatch_origin_mode(text), mode) << text;
}

TEST(HatchOriginPoint, ModesPickFromTheBoxOfTheLoops) {
    const std::vector<PointChain> loops = {{{2, 1}, {8, 1}}, {{5, 4}, {2, 3}}};
    const doc::Vec2 current{-1, -1};
    EXPECT_EQ(hatch_origin_point(0, loops, current), current);
    EXPECT_EQ(hatch_origin_point(1, loops, current), (doc::Vec2{2, 1}));
    EXPECT_EQ(hatch_origin_point(2, loops, current), (doc::Vec2{8, 1}));
    EXPECT_EQ(hatch_origin_point(3, loops, current), (doc::Vec2{8, 4}));
    EXPECT_EQ(hatch_origin_point(4, loops, current), (doc::Vec2{2, 4}));
    EXPECT_EQ(hatch_origin_point(5, loops, current), (doc::Vec2{5, 2.5}));
    EXPECT_EQ(hatch_origin_point(5, std::vector<PointChain>{{{-4, 0}, {6, 0}}}, current).x, 1.0);
    // The centre of a box spanning most of the range does not overflow.
    const double big = std::numeric_limits<double>::max();
    EXPECT_EQ(hatch_origin_point(5, std::vector<PointChain>{{{-big, big}, {big, big}}}, current), (doc::Vec2{0, big}));
}

TEST(HatchOriginPoint, NoUsablePointKeepsTheCurrentOrigin) {
    const doc::Vec2 current{3, 4};
    for (std::uint8_t mode = 0; mode <= 5; ++mode) {
        EXPECT_EQ(hatch_origin_point(mode, std::vector<PointChain>{}, current), current);
        EXPECT_EQ(hatch_origin_point(mode, std::vector<PointChain>{{}, {{kInf, 0}}}, current), current);
    }
}

TEST(HatchOriginPoint, PointsThatAreNotFiniteDoNotWidenTheBox) {
    const std::vector<PointChain> loops = {{{0, 0}, {kInf, 5}, {1, std::numeric_limits<double>::quiet_NaN()}, {2, 2}}};
    const geom::Extents box = point_chains_box(loops);
    EXPECT_EQ(box.min, (doc::Vec2{0, 0}));
    EXPECT_EQ(box.max, (doc::Vec2{2, 2}));
    const std::vector<doc::Vec2> lead = {{-1, -1}};
    const std::vector<doc::Vec2> trail = {{9, 0}};
    const geom::Extents all = point_chains_box(loops, lead, trail);
    EXPECT_EQ(all.min, (doc::Vec2{-1, -1}));
    EXPECT_EQ(all.max, (doc::Vec2{9, 2}));
    EXPECT_TRUE(point_chains_box({}).is_empty());
}

PointChain square(double half) { return {{-half, -half}, {half, -half}, {half, half}, {-half, half}}; }

TEST(HatchLoopContainers, NestedSquaresListInnermostFirst) {
    const std::vector<PointChain> loops = {square(5), square(1), square(3)};
    const std::vector<std::optional<doc::Vec2>> samples = {doc::Vec2{4, 0}, doc::Vec2{0, 0}, doc::Vec2{2, 0}};
    const auto lists = loop_containers(loops, samples, 0, 3);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_THAT(lists[0], IsEmpty());
    EXPECT_THAT(lists[1], ElementsAre(2, 0));
    EXPECT_THAT(lists[2], ElementsAre(0));
    // A sub-range still tests against every loop with a sample slot.
    EXPECT_THAT(loop_containers(loops, samples, 1, 2), ElementsAre(ElementsAre(2, 0)));
}

TEST(HatchLoopContainers, MissingSamplesShortLoopsAndEdgePoints) {
    const std::vector<PointChain> loops = {square(5), {{0, 0}, {1, 1}}, square(3)};
    // Loop 1 has no sample; loop 1 as a container has too few points.
    const std::vector<std::optional<doc::Vec2>> samples = {doc::Vec2{0, 0}, std::nullopt, doc::Vec2{0.5, 0.5}};
    const auto lists = loop_containers(loops, samples, 0, 3);
    EXPECT_THAT(lists[0], ElementsAre(2));
    EXPECT_THAT(lists[1], IsEmpty());
    EXPECT_THAT(lists[2], ElementsAre(0));
    // On a horizontal edge the strict comparisons decide, with no division
    // by zero: the top edge of square(5) is outside, its bottom edge inside.
    const std::vector<std::optional<doc::Vec2>> edge = {std::nullopt, std::nullopt, doc::Vec2{0, 5}};
    EXPECT_THAT(loop_containers(loops, edge, 2, 3), ElementsAre(IsEmpty()));
    const std::vector<std::optional<doc::Vec2>> bottom = {std::nullopt, std::nullopt, doc::Vec2{0, -5}};
    EXPECT_THAT(loop_containers(loops, bottom, 2, 3), ElementsAre(ElementsAre(0)));
}

using HatchEditStart = HatchDrawing;

TEST_F(HatchEditStart, SelectedHatchesInSelectionOrder) {
    const doc::Handle a = add(doc::Hatch{});
    const doc::Handle l = add(line(0, 0, 1, 1));
    const doc::Handle b = add(doc::Hatch{});
    session.set_selection({b, l, doc::Handle{0xFFFF}, a});
    EXPECT_THAT(selected_hatches(session), ElementsAre(b, a));
    Session empty;
    EXPECT_THAT(selected_hatches(empty), IsEmpty());
}

TEST(HatchPatternEntry, NameDescriptionAndFamilies) {
    doc::HatchPatternDef def{"BRICKS", "Brick wall", {doc::PatternLine{}, doc::PatternLine{}}};
    EXPECT_EQ(hatch_pattern_entry(def), (nlohmann::json{{"name", "BRICKS"}, {"description", "Brick wall"}, {"families", 2}}));
}

}  // namespace
}  // namespace plandrix::engine::cmd::hatch
