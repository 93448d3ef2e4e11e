#include "doc/table_fragments.hpp"

#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

using geom::Extents;

using ::testing::ElementsAre;

Table table(std::vector<double> rows, std::vector<double> cols = {2, 3}) {
    Table t;
    t.row_heights = std::move(rows);
    t.col_widths = std::move(cols);
    return t;
}

TableBreak breaks(double height) {
    TableBreak b;
    b.enabled = true;
    b.height = height;
    return b;
}

std::vector<std::vector<std::size_t>> rows_of(const std::vector<TableFragment>& fragments) {
    std::vector<std::vector<std::size_t>> rows;
    for (const TableFragment& f : fragments) rows.push_back(f.rows);
    return rows;
}

std::vector<Vec2> origins_of(const std::vector<TableFragment>& fragments) {
    std::vector<Vec2> origins;
    for (const TableFragment& f : fragments) origins.push_back(f.origin);
    return origins;
}

using Rows = std::vector<std::size_t>;

TEST(TableFragments, BreakingNeedsEnabledSettingsWithAUsableHeight) {
    struct Case { bool present; bool enabled; double height; std::vector<double> heights; bool active; };
    const Case cases[] = {
        {false, true, 1.0, {}, false},
        {true, false, 1.0, {}, false},
        {true, true, 0.0, {}, false},
        {true, true, -1.0, {std::numeric_limits<double>::infinity()}, false},
        {true, true, 1.0, {}, true},
        {true, true, 0.0, {0.0, 2.0}, true},
    };
    for (const Case& c : cases) {
        Table t = table({1, 1, 1});
        if (c.present) {
            t.breaks = breaks(c.height);
            t.breaks->enabled = c.enabled;
            t.breaks->heights = c.heights;
        }
        EXPECT_EQ(table_breaks_active(t), c.active);
        if (!c.active) {
            EXPECT_THAT(rows_of(table_fragments(t)), ElementsAre(Rows{0, 1, 2}));
        }
    }
}

TEST(TableFragments, RowsAreCutAtTheBreakHeightWithRepeatedLabels) {
    Table t = table({1, 1, 1});
    t.title = true;
    t.breaks = breaks(2.5);
    t.breaks->repeat_top = true;
    EXPECT_THAT(rows_of(table_fragments(t)), ElementsAre(Rows{0, 1}, Rows{0, 2}));

    t.breaks->repeat_top = false;
    EXPECT_THAT(rows_of(table_fragments(t)), ElementsAre(Rows{0, 1}, Rows{2}));

    // A row taller than the break height still makes a fragment of its own.
    t = table({1, 5, 1});
    t.title = true;
    t.breaks = breaks(2.0);
    t.breaks->repeat_top = true;
    EXPECT_THAT(rows_of(table_fragments(t)), ElementsAre(Rows{0, 1}, Rows{0, 2}));
}

TEST(TableFragments, PerFragmentHeightsAndTheRepeatedBottomRow) {
    // Fragment 0 has no usable limit, so it takes every body row.
    Table t = table({1, 1, 1, 1});
    t.breaks = breaks(0.0);
    t.breaks->heights = {0.0, 2.0};
    EXPECT_THAT(rows_of(table_fragments(t)), ElementsAre(Rows{0, 1, 2, 3}));

    t.breaks->heights = {2.0, 1.0};
    EXPECT_THAT(rows_of(table_fragments(t)), ElementsAre(Rows{0, 1}, Rows{2}, Rows{3}));

    // The bottom row is counted in each fragment's height and appended to it.
    t.breaks = breaks(2.0);
    t.breaks->repeat_bottom = true;
    EXPECT_THAT(rows_of(table_fragments(t)), ElementsAre(Rows{0, 3}, Rows{1, 3}, Rows{2, 3}));
}

TEST(TableFragments, FragmentsArePlacedByDirectionSpacingAndOffsets) {
    Table t = table({1, 1, 1});
    t.insert = {10, 20, 0};
    t.breaks = breaks(1.0);
    t.breaks->spacing = 0.5;
    EXPECT_THAT(origins_of(table_fragments(t)), ElementsAre(Vec2{10, 20}, Vec2{15.5, 20}, Vec2{21, 20}));

    t.breaks->direction = BreakDirection::Left;
    EXPECT_THAT(origins_of(table_fragments(t)), ElementsAre(Vec2{10, 20}, Vec2{4.5, 20}, Vec2{-1, 20}));

    // Offsets shift only their own fragment; one that is not finite is
    // ignored.
    t.breaks->direction = BreakDirection::Down;
    t.breaks->offsets = {{100, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    EXPECT_THAT(origins_of(table_fragments(t)), ElementsAre(Vec2{10, 20}, Vec2{110, 18.5}, Vec2{10, 17}));

    EXPECT_THAT(table_fragment_origins(t), ElementsAre(Vec2{10, 20}, Vec2{10, 20}, Vec2{110, 18.5}, Vec2{10, 17}));
    t.breaks->enabled = false;
    EXPECT_THAT(table_fragment_origins(t), ElementsAre(Vec2{10, 20}));
}

TEST(TableFragments, RowAndFragmentLimits) {
    Table big = table(std::vector<double>(12000, 1.0));
    EXPECT_EQ(table_fragments(big).front().rows.size(), kMaxTableRows);

    big = table(std::vector<double>(1500, 1.0));
    big.breaks = breaks(1.0);
    const auto fragments = table_fragments(big);
    ASSERT_EQ(fragments.size(), kMaxTableFragments);
    EXPECT_EQ(fragments.back().rows.size(), 501u);
    EXPECT_EQ(fragments.back().rows.back(), 1499u);
}

TEST(TableFragments, ExtentsUniteTheFragmentBoxes) {
    Table t = table({1, 1, 1}, {2, 3, -4});
    t.breaks = breaks(2.0);
    t.breaks->spacing = 1.0;
    // Two fragments side by side, 5 wide: rows [0, 1] and [2].
    const Extents box = table_extents(t);
    EXPECT_EQ(box, (Extents{{0, -2}, {11, 0}}));

    // A table without rows measures its insertion point and the top edge.
    Table none = table({});
    none.insert = {1, 1, 0};
    EXPECT_EQ(table_extents(none), (Extents{{1, 1}, {6, 1}}));
}

}  // namespace
}  // namespace plandrix::doc
