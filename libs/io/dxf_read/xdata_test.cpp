#include "io/dxf_read/xdata.hpp"

#include <numbers>

#include <gtest/gtest.h>

#include "io/dxf_read/entity_read.hpp"
#include "io/dxf_read/entity_test_groups.hpp"

namespace plandrix::io::dxf_read {
namespace {

using testing::groups;

std::vector<std::int32_t> codes(Groups g) {
    std::vector<std::int32_t> out;
    for (const dxf::Group& x : g) out.push_back(x.code);
    return out;
}

TEST(Xdata, ApplicationGroupsAndBraceBlocks) {
    const auto gs = groups({{1001, "PLANDRIX"}, {1000, "MARKS"}, {1002, "{"}, {1000, "BREAK"}, {1002, "}"},
                            {1001, "ACAD"}, {1000, "DSTYLE"}});
    EXPECT_EQ(xdata_for_app(gs, "PLANDRIX").size(), 4u);
    EXPECT_EQ(xdata_for_app(groups({{1001, "plandrix"}}), "PLANDRIX").size(), 0u);
    EXPECT_EQ(xdata_for_app(groups({{1001, "PlanDrix "}, {1000, "x"}}), "PLANDRIX").size(), 1u);
    EXPECT_TRUE(xdata_for_app(groups({{1001, "PLANDRIX2"}, {1000, "x"}}), "PLANDRIX").empty());

    EXPECT_TRUE(xdata_after_marker(groups({{1000, "MARKS"}, {1070, "1"}, {1002, "{"}}), "MARKS").empty());
    const auto nested = groups({{1000, "ASSOC"}, {1002, "{"}, {1002, "{"}, {1000, "defpt"}, {1002, "}"}, {1002, "{"},
                                {1000, "p13"}, {1002, "}"}, {1002, "}"}, {1000, "after"}});
    EXPECT_EQ(xdata_after_marker(nested, "assoc").size(), 6u);
    EXPECT_EQ(codes(xdata_after_marker(groups({{1000, "K"}, {1002, "{"}, {1000, "a"}}), "K")),
              (std::vector<std::int32_t>{1000}));
    EXPECT_EQ(xdata_after_marker(groups({{1000, "K"}, {1002, "{ "}, {1002, "{x"}, {1002, "}"}}), "K").size(), 1u);
}

TEST(Xdata, OwnerHandleAndPaperView) {
    EXPECT_EQ(owner_handle(groups({{5, "1F"}, {102, "{ACAD_REACTORS"}, {330, "2A"}, {102, "}"}, {330, "1F0"}})), "1F0");
    EXPECT_EQ(owner_handle(groups({{102, "{ACAD_REACTORS"}, {330, "2A"}, {102, "}"}})), std::nullopt);
    EXPECT_EQ(owner_handle(groups({{1001, "APP"}, {330, "2A"}})), std::nullopt);
    EXPECT_TRUE(is_paper_view(groups({{1001, "PLANDRIX"}, {1000, "paperview"}})));
    EXPECT_FALSE(is_paper_view(groups({{1001, "PLANDRIX"}, {1000, "X"}, {1000, "PAPERVIEW"}})));
}

TEST(OwnXdata, DimensionAssociations) {
    const auto assoc = [](std::vector<std::pair<std::int32_t, std::string>> inner) {
        std::vector<dxf::Group> gs = groups({{1001, "PLANDRIX"}, {1000, "ASSOC"}, {1002, "{"}, {1002, "{"}});
        for (const auto& [c, t] : inner) gs.push_back(testing::g(c, t));
        const auto tail = groups({{1002, "}"}, {1002, "}"}});
        gs.insert(gs.end(), tail.begin(), tail.end());
        return read_assoc_xdata(gs);
    };
    const auto ok = assoc({{1000, " p13 "}, {1005, "1A"}, {1070, "4"}, {1040, "0.5"}});
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0].point, "p13");
    EXPECT_EQ(ok[0].handle, doc::Handle{0x1A});
    EXPECT_EQ(ok[0].snap, (doc::DimSnap{doc::DimSnap::OnCircle{0.5}}));
    EXPECT_TRUE(assoc({{1000, "P13"}, {1005, "1A"}, {1070, "0"}}).empty());
    EXPECT_TRUE(assoc({{1000, "p13"}, {1005, "1A"}, {1070, "5"}}).empty());
    EXPECT_EQ(assoc({{1000, "p13"}, {1005, "1A"}, {1005, "1B"}, {1005, "1C"}, {1070, "5"}})[0].snap,
              (doc::DimSnap{doc::DimSnap::Intersection{doc::Handle{0x1B}}}));
    EXPECT_TRUE(assoc({{1000, "p13"}, {1005, "1A"}, {1070, "7"}}).empty());
    EXPECT_TRUE(assoc({{1000, "p13"}, {1005, "XYZ"}, {1070, "0"}}).empty());
    EXPECT_EQ(assoc({{1000, "p14"}, {1005, "1A"}, {1070, "6"}, {1071, "3"}})[0].snap,
              (doc::DimSnap{doc::DimSnap::Vertex{3}}));
}

TEST(OwnXdata, DimensionMarks) {
    const auto marks = [](std::vector<std::pair<std::int32_t, std::string>> inner) {
        std::vector<dxf::Group> gs = groups({{1001, "PLANDRIX"}, {1000, "MARKS"}, {1002, "{"}});
        for (const auto& [c, t] : inner) gs.push_back(testing::g(c, t));
        gs.push_back(testing::g(1002, "}"));
        return read_marks_xdata(gs);
    };
    EXPECT_TRUE(marks({{1000, "BREAK"}, {1010, "1"}, {1020, "2"}, {1030, "0"}, {1040, "0"}}).breaks.empty());
    const auto b = marks({{1000, "BREAK"}, {1010, "1"}, {1020, "2"}, {1030, "0"}, {1040, "0.5"}});
    ASSERT_EQ(b.breaks.size(), 1u);
    EXPECT_EQ(b.breaks[0], (doc::DimBreak{{1, 2, 0}, 0.5, false}));
    EXPECT_TRUE(marks({{1000, "BREAK"}, {1020, "2"}}).breaks.empty());
    EXPECT_TRUE(marks({{1000, "break"}, {1010, "1"}, {1020, "2"}, {1030, "0"}, {1040, "0.5"}}).breaks.empty());
    const auto j = marks({{1000, "JOGLINE"}, {1010, "1"}, {1020, "2"}, {1030, "3"}, {1000, "JOGLINE"}, {1010, "9"}});
    EXPECT_EQ(j.jog_line, (doc::Vec3{1, 2, 3}));
    const auto i = marks({{1000, "INSPECT"}, {1070, "2"}, {1000, "L"}, {1000, "R"}});
    EXPECT_EQ(i.inspect, (doc::Inspection{2, "L", "R"}));
    EXPECT_FALSE(marks({{1000, "INSPECT"}, {1070, "3"}, {1000, "L"}, {1000, "R"}}).inspect);
}

TEST(OwnXdata, ViewportLayerColours) {
    std::vector<dxf::Group> gs = groups({{1001, "PLANDRIX"}, {1000, "VPCOLORS"}, {1002, "{"}, {1000, "0"}, {1000, "Red"},
                                         {1000, "Walls"}, {1000, "nonsense"}, {1000, "Doors"}, {1002, "}"}});
    const auto colors = read_vpcolors_xdata(gs);
    ASSERT_EQ(colors.size(), 1u);
    EXPECT_EQ(colors[0], (std::pair<std::string, doc::Color>{"0", doc::Color::index(1)}));
}

}  // namespace
}  // namespace plandrix::io::dxf_read
