// The entities a save makes up for a multileader of AC1015 and AC1018.

#include <gtest/gtest.h>

#include "io/dxf_write/entity_writer.hpp"
#include "io/dxf_write/entity_test_util.hpp"

namespace plandrix::io::dxf_write {
namespace {

TEST(DerivedEntity, FreshHandlesAndTheTemplatesProperties) {
    doc::Common common;
    common.layer = "Walls";
    common.linetype = "Dashed";
    common.ltscale = 2.5;
    common.thickness = 0.5;
    common.visible = false;
    common.xdata = {{1001, "App"}, {1000, "note"}};
    const doc::Entity source{doc::Handle{0x2A}, common, doc::Line{}};
    GroupWriter w;
    w.handle_counter = 0x1F;
    doc::Entity first = derived_entity(source, w, doc::Leader{});
    EXPECT_EQ(first.handle, doc::Handle{0x1F});
    EXPECT_EQ(w.handle_counter, 0x20u);
    const doc::Entity second = derived_entity(source, w, doc::MText{});
    EXPECT_EQ(second.handle, doc::Handle{0x20});
    EXPECT_EQ(w.handle_counter, 0x21u);
    EXPECT_EQ(first.common, source.common);
    EXPECT_TRUE(doc::holds_alternative<doc::Leader>(first.kind));
    EXPECT_TRUE(doc::holds_alternative<doc::MText>(second.kind));
    first.common.layer = "Other";
    EXPECT_EQ(source.common.layer.str(), "Walls");
    // The counter never wraps: at the all-ones value it stays there.
    w.handle_counter = ~std::uint64_t{0};
    EXPECT_EQ(derived_entity(source, w, doc::Leader{}).handle.value, ~std::uint64_t{0});
    EXPECT_EQ(w.handle_counter, ~std::uint64_t{0});
}

TEST(DerivedEntity, MultileaderWrittenAsLeadersAndTextForAc1015) {
    doc::MLeader m;
    m.leaders = {{{0, 0, 0}, {1, 1, 0}}, {{0, 2, 0}}, {{3, 0, 0}}};
    m.landing = {5, 1, 0};
    m.text = doc::MText{};
    GroupWriter w;
    w.handle_counter = 0x300;
    WritePlan plan;
    plan.version = dxf::DxfVersion::AC1015;
    write_entity(w, doc::Document{}, doc::Entity{doc::Handle{0x2A}, doc::Common{}, m}, "1F", false, plan);
    std::string records;
    for (std::size_t i = 0; i + 1 < w.groups.size(); ++i)
        if (w.groups[i].code == 0 && w.groups[i + 1].code == 5)
            records += w.groups[i].value.to_text() + " " + w.groups[i + 1].value.to_text() + ",";
    EXPECT_EQ(records, "LEADER 300,LEADER 301,LEADER 302,MTEXT 303,");
}

}  // namespace
}  // namespace plandrix::io::dxf_write
