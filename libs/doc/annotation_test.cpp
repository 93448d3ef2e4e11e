#include "doc/annotation.hpp"

#include <string>

#include <gtest/gtest.h>

#include "doc/document.hpp"

namespace plandrix::doc {
namespace {

// A drawing with an annotative text style and a text of height 1 at the
// origin carrying the given scales, in model space or in Layout1.
struct AnnoFixture {
    Document doc = Document::new_metric();
    Handle h;
    explicit AnnoFixture(std::vector<AnnoScale> scales, const Space& space = Space::model()) {
        TextStyle anno;
        anno.name = "Anno";
        anno.annotative = true;
        doc.text_styles.push_back(anno);
        Common common;
        common.anno_scales = std::move(scales);
        Text t;
        t.value = "ABCD";
        t.height = 1.0;
        t.style = "anno";
        h = *doc.add_entity(space, common, EntityKind{t});
    }
    const Entity& entity() const { return *doc.entity(h); }
};

TEST(Cannoscale, NamesFallbacksAndUnusableUnits) {
    Document doc = Document::new_metric();
    doc.header.set("CANNOSCALE", HeaderValue{HeaderValue::Real{50.0}});
    EXPECT_EQ(cannoscale(doc), (AnnoScale{"1:1", 1.0, 1.0}));

    doc.header.set_str("CANNOSCALE", "  1:50 ");
    const AnnoScale got = cannoscale(doc);
    EXPECT_EQ(got.name, "1:50");
    EXPECT_DOUBLE_EQ(got.factor(), 50.0);

    // The first match has unusable units; a later good one is not tried.
    doc.scale_list.insert(doc.scale_list.begin(), AnnoScale{"1:50", 0.0, 50.0});
    EXPECT_EQ(cannoscale(doc), (AnnoScale{"1:1", 1.0, 1.0}));
    EXPECT_EQ(annotation_scale(doc, " 1:50")->paper_units, 0.0);
    EXPECT_FALSE(annotation_scale(doc, "1:7"));
}

TEST(IsAnnotative, ByStyleBlockAndHatchSetting) {
    Document doc;
    TextStyle anno;
    anno.name = "Anno";
    anno.annotative = true;
    doc.text_styles.push_back(anno);
    Text t;
    t.style = "ANNO";
    EXPECT_TRUE(is_annotative(doc, EntityKind{t}));
    t.style = "Missing";
    EXPECT_FALSE(is_annotative(doc, EntityKind{t}));

    EXPECT_FALSE(is_annotative(doc, EntityKind{Hatch{}}));
    doc.header.set("HPANNOTATIVE", HeaderValue{HeaderValue::Int{1}});
    EXPECT_TRUE(is_annotative(doc, EntityKind{Hatch{}}));
    EXPECT_FALSE(is_annotative(doc, EntityKind{Line{}}));
}

TEST(AnnotationVisibility, DecisionAndRatio) {
    struct Case {
        std::string what;
        std::vector<AnnoScale> scales;
        std::string current;
        std::optional<std::int64_t> all_visible;
        AnnotationVisibility want;
    };
    const Case cases[] = {
        {"no scales", {}, "1:100", 0, {AnnoDecision::AsStored, 1.0}},
        {"other scale, all visible", {{"1:50", 1, 50}}, "1:100", 1, {AnnoDecision::Shown, 50.0}},
        {"other scale, hidden", {{"1:50", 1, 50}}, "1:100", 0, {AnnoDecision::Hidden, 100.0}},
        {"missing ANNOALLVISIBLE shows", {{"1:50", 1, 50}}, "1:100", std::nullopt, {AnnoDecision::Shown, 50.0}},
        {"second scale matches", {{"1:50", 1, 50}, {"1:100", 1, 100}}, "1:100", 0, {AnnoDecision::Shown, 100.0}},
        {"within 1e-9", {{"near", 1, 100.00000001}}, "1:100", 0, {AnnoDecision::Shown, 100.0}},
        {"beyond 1e-9", {{"far", 1, 100.0000002}}, "1:100", 0, {AnnoDecision::Hidden, 100.0}},
    };
    for (const Case& c : cases) {
        AnnoFixture f(c.scales);
        f.doc.header.set_str("CANNOSCALE", c.current);
        if (c.all_visible) f.doc.header.set("ANNOALLVISIBLE", HeaderValue{HeaderValue::Int{*c.all_visible}});
        EXPECT_EQ(f.doc.annotation_visibility(f.entity()), c.want) << c.what;
    }
}

TEST(AnnotationVisibility, PaperSpaceShowsAtRatioOne) {
    AnnoFixture f({{"1:50", 1, 50}}, Space::paper("Layout1"));
    f.doc.header.set_str("CANNOSCALE", "1:100");
    f.doc.header.set("ANNOALLVISIBLE", HeaderValue{HeaderValue::Int{0}});
    EXPECT_EQ(f.doc.annotation_visibility(f.entity()), (AnnotationVisibility{AnnoDecision::Shown, 1.0}));
}

TEST(AnnotationScaled, MultipliesAnnotativeSizes) {
    Entity e;
    Insert ins;
    ins.insert = Vec3{10, 0, 0};
    ins.scale = Vec3{1, 2, 1};
    ins.col_spacing = 3;
    Attrib a;
    a.text.insert = Vec3{11, 1, 0};
    a.text.height = 0.5;
    ins.attribs.push_back(a);
    e.kind = ins;
    const Insert& got = get<Insert>(annotation_scaled(e, 2.0).kind);
    EXPECT_EQ(got.scale, (Vec3{2, 4, 2}));
    EXPECT_EQ(got.col_spacing, 6.0);
    EXPECT_EQ(got.attribs[0].text.insert, (Vec3{12, 2, 0}));
    EXPECT_EQ(got.attribs[0].text.height, 1.0);

    Hatch solid;
    solid.solid = true;
    e.kind = solid;
    EXPECT_EQ(get<Hatch>(annotation_scaled(e, 2.0).kind).scale, 1.0);
    e.kind = Dimension{};
    EXPECT_EQ(get<Dimension>(annotation_scaled(e, 2.0).kind).overrides.at("scale"), 2.0);
}

// The extents follow the annotation state: scaled when shown, empty when
// hidden.
TEST(AnnotationExtents, ShownScaledAndHidden) {
    AnnoFixture f({{"1:50", 1, 50}});
    f.doc.header.set_str("CANNOSCALE", "1:50");
    const Extents shown = f.doc.entity_extents(f.entity());
    EXPECT_NEAR(shown.max.y - shown.min.y, 50.0, 1e-9);

    f.doc.header.set_str("CANNOSCALE", "1:100");
    f.doc.header.set("ANNOALLVISIBLE", HeaderValue{HeaderValue::Int{0}});
    EXPECT_TRUE(f.doc.entity_extents(f.entity()).is_empty());
    EXPECT_TRUE(f.doc.extents(Space::model()).is_empty());
}

}  // namespace
}  // namespace plandrix::doc
