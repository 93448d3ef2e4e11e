#include "doc/anno_scale.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

TEST(AnnotationScales, MetricList) {
    const std::vector<AnnoScale> expected = {
        {"1:1", 1, 1},   {"1:2", 1, 2},   {"1:4", 1, 4},   {"1:5", 1, 5},   {"1:8", 1, 8},
        {"1:10", 1, 10}, {"1:16", 1, 16}, {"1:20", 1, 20}, {"1:30", 1, 30}, {"1:40", 1, 40},
        {"1:50", 1, 50}, {"1:100", 1, 100},
        {"2:1", 2, 1},   {"4:1", 4, 1},   {"8:1", 8, 1},   {"10:1", 10, 1}, {"100:1", 100, 1},
    };
    EXPECT_EQ(metric_annotation_scales(), expected);
}

TEST(AnnotationScales, FullListIsMetricThenImperial) {
    const std::vector<AnnoScale> full = annotation_scales();
    const std::vector<AnnoScale> metric = metric_annotation_scales();
    ASSERT_EQ(full.size(), 33u);
    EXPECT_TRUE(std::equal(metric.begin(), metric.end(), full.begin()));

    struct Case { std::size_t index; const char* name; double paper_units; };
    const Case cases[] = {
        {17, "1/128\" = 1'-0\"", 0.0078125},
        {21, "3/32\" = 1'-0\"", 0.09375},
        {28, "1\" = 1'-0\"", 1.0},
        {29, "1-1/2\" = 1'-0\"", 1.5},
        {32, "1'-0\" = 1'-0\"", 12.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(full[c.index], (AnnoScale{c.name, c.paper_units, 12.0})) << c.index;

    // Every imperial scale stands for one foot and grows along the list.
    for (std::size_t i = 17; i < full.size(); ++i) {
        EXPECT_EQ(full[i].drawing_units, 12.0) << full[i].name;
        EXPECT_NE(full[i].name.find(" = 1'-0\""), std::string::npos) << full[i].name;
        if (i > 17) {
            EXPECT_LT(full[i - 1].paper_units, full[i].paper_units) << full[i].name;
        }
    }
}

TEST(AnnotationScales, EachCallBuildsAnIndependentList) {
    std::vector<AnnoScale> a = annotation_scales();
    const std::vector<AnnoScale> b = annotation_scales();
    EXPECT_EQ(a, b);
    a[0].name = "changed";
    a.pop_back();
    EXPECT_EQ(annotation_scales(), b);
    EXPECT_EQ(b[0].name, "1:1");
}

Entity entity_of(EntityKind kind, std::vector<AnnoScale> scales = {}) {
    Entity e;
    e.kind = std::move(kind);
    e.common.anno_scales = std::move(scales);
    return e;
}

TEST(AnnotationScales, SetAnnotativeOnOnlyForAnnotationKinds) {
    const AnnoScale s50{"1:50", 1, 50};
    struct Case { const char* what; EntityKind kind; bool takes_scale; };
    const Case cases[] = {
        {"text", Text{}, true},          {"mtext", MText{}, true},
        {"insert", Insert{}, true},      {"dimension", Dimension{}, true},
        {"mleader", MLeader{}, true},    {"hatch", Hatch{}, true},
        {"line", Line{}, false},         {"attdef", AttDef{}, false},
        {"leader", Leader{}, false},     {"table", Table{}, false},
        {"tolerance", Tolerance{}, false}, {"unknown", Unknown{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(carries_annotation_scales(c.kind), c.takes_scale) << c.what;
        Entity e = entity_of(c.kind);
        e.set_annotative(true, s50);
        EXPECT_EQ(e.common.anno_scales,
                  c.takes_scale ? std::vector<AnnoScale>{s50} : std::vector<AnnoScale>{})
            << c.what;
    }
}

TEST(AnnotationScales, SetAnnotativeKeepsExistingScalesAndOffClearsAll) {
    const AnnoScale s1{"1:1", 1, 1}, s2{"1:2", 1, 2}, s50{"1:50", 1, 50};

    Entity mtext = entity_of(MText{});
    mtext.set_annotative(true, s50);
    mtext.set_annotative(true, s2);  // already annotative: the first scale stays
    EXPECT_EQ(mtext.common.anno_scales, std::vector<AnnoScale>{s50});

    Entity three = entity_of(Insert{}, {s1, s2, s50});
    three.set_annotative(true, s1);
    EXPECT_EQ(three.common.anno_scales.size(), 3u);
    three.set_annotative(false, s1);
    EXPECT_TRUE(three.common.anno_scales.empty());

    // Off removes scales whatever the kind, and leaves a bare entity alone.
    Entity odd_line = entity_of(Line{}, {s2});
    odd_line.set_annotative(false, s1);
    EXPECT_TRUE(odd_line.common.anno_scales.empty());
    const Entity bare = entity_of(Line{});
    Entity line = bare;
    line.set_annotative(false, s1);
    EXPECT_EQ(line, bare);
}

}  // namespace
}  // namespace plandrix::doc
