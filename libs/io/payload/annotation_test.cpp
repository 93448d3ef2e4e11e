#include "io/payload/annotation.hpp"

#include <gtest/gtest.h>

namespace plandrix::io::payload {
namespace {

const doc::AnnoScale k1to1{"1:1", 1, 1};
const doc::AnnoScale k1to50{"1:50", 1, 50};

doc::Document drawing() {
    doc::Document d;
    doc::Common annotated;
    annotated.anno_scales = {k1to1, k1to50};
    d.model.insert(doc::Entity{doc::Handle{0x2F}, annotated, doc::Text{}});
    d.model.insert(doc::Entity{doc::Handle{0x30}, annotated, doc::Line{}});
    return d;
}

TEST(AnnotationPayload, ExactTextOfAnAnnotativeText) {
    doc::Document d = drawing();
    d.header.set("ANNOALLVISIBLE", doc::HeaderValue::Int{0});
    d.header.set("CANNOSCALE", doc::HeaderValue::Real{2.0});  // not text: written as 1:1
    EXPECT_EQ(*annotation_payload(d),
              R"({"version":1,"cannoscale":"1:1","annoallvisible":0,"blocks":[],"objects":[)"
              R"({"handle":"2F","scales":[{"name":"1:1","paperUnits":1.0,"drawingUnits":1.0},)"
              R"({"name":"1:50","paperUnits":1.0,"drawingUnits":50.0}]}]})");
}

TEST(AnnotationPayload, DefaultDrawingHasNoEntry) {
    doc::Document d;
    EXPECT_FALSE(annotation_payload(d));
    d.header.set("CANNOSCALE", doc::HeaderValue::Text{"1:50"});
    EXPECT_EQ(*annotation_payload(d), R"({"version":1,"cannoscale":"1:50","annoallvisible":1,"blocks":[],"objects":[]})");
}

TEST(AnnotationPayload, RefusedTexts) {
    for (const char* bad : {R"({"version":2})", R"({"cannoscale":"1:1"})", R"({"version":1,"annoallvisible":1.5})",
                            R"({"version":1,"objects":[{"handle":47,"scales":[]}]})",
                            R"({"version":1,"objects":[{"handle":"2F","scales":[{"name":"a","paperUnits":"1","drawingUnits":1}]}]})",
                            R"({"version":1,"objects":[{"handle":"2F"}]})", R"({"version":1,"version":1})"})
        EXPECT_FALSE(read_annotation_payload(bad)) << bad;
    EXPECT_TRUE(read_annotation_payload(R"({"version":1,"cannoscale":null,"annoallvisible":null})"));
}

TEST(AnnotationPayload, ApplyingSetsHeaderBlocksAndFilteredScales) {
    doc::Document d = drawing();
    doc::Block door;
    d.blocks.emplace("Door", doc::make_shared_record<doc::Block>(door));
    auto p = read_annotation_payload(
        R"({"version":1,"cannoscale":" 1:20 ","annoallvisible":-1,"blocks":["DOOR","Nothing"],"objects":[)"
        R"({"handle":" 2f ","scales":[{"name":"1:2","paperUnits":1,"drawingUnits":2},{"name":"1:2 ","paperUnits":1,"drawingUnits":2},)"
        R"({"name":"1:2","paperUnits":2,"drawingUnits":4},{"name":"bad","paperUnits":0,"drawingUnits":1},)"
        R"({"name":"  ","paperUnits":1,"drawingUnits":1}]},)"
        R"({"handle":"30","scales":[]},{"handle":"0x2F","scales":[]}]})");
    ASSERT_TRUE(p);
    read_annotation_scales(d, *p);
    EXPECT_EQ(d.header.get_str("CANNOSCALE", ""), " 1:20 ");
    EXPECT_EQ(d.header.get_i64("ANNOALLVISIBLE", 0), 1);
    EXPECT_TRUE(d.blocks.at("Door")->annotative);
    const auto& text = **d.model.get(doc::Handle{0x2F});
    EXPECT_EQ(text.common.anno_scales,
              (std::vector<doc::AnnoScale>{{"1:2", 1, 2}, {"1:2 ", 1, 2}}));
    const auto& line = **d.model.get(doc::Handle{0x30});
    EXPECT_EQ(line.common.anno_scales.size(), 2u);  // not an annotative kind: left alone
}

}  // namespace
}  // namespace plandrix::io::payload
