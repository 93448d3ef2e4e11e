// Scans over written lists and the lookups the merge builds from them.

#include <gtest/gtest.h>

#include "io/dxf_raw/merge_parts.hpp"

namespace plandrix::io::dxf_raw {
namespace {

dxf::Group T(std::int32_t code, std::string text) { return {code, dxf::Value::text(std::move(text))}; }

TEST(Scans, RecordIndexSections) {
    const Groups g{T(999, "lead"), T(0, "SECTION"), T(5, "1"), T(0, "X"), T(0, "ENDSEC"), T(0, "STRAY"),
                   T(0, "SECTION"), T(2, "TABLES"), T(0, "TABLE"), T(0, "ENDSEC")};
    std::string out;
    for (const IndexedRecord& r : index_records(g))
        out += r.section + "/" + r.record_type + "/" + std::to_string(r.start) + "-" + std::to_string(r.end) + " ";
    EXPECT_EQ(out, "/SECTION/1-3 /X/3-4 /ENDSEC/4-5 /STRAY/5-6 TABLES/SECTION/6-8 TABLES/TABLE/8-9 TABLES/ENDSEC/9-10 ");
}

TEST(Scans, HandlesAndSeed) {
    EXPECT_EQ(highest_handle({T(5, "ZZ"), T(5, "0")}), 0u);
    EXPECT_EQ(highest_handle({T(5, "1f"), T(105, "2A"), T(330, "FF")}), 0x2Au);
    const std::pair<Groups, std::uint64_t> seeds[] = {
        {{T(9, "$HANDSEED"), T(5, "3F")}, 0x3F},
        {{T(9, "$handseed"), T(5, "3F")}, 0},
        {{T(9, "$HANDSEED"), T(10, "3F")}, 0},
        {{T(9, "$HANDSEED"), T(5, "zz")}, 0},
    };
    for (const auto& [groups, want] : seeds) EXPECT_EQ(handle_seed(groups), want);
}

TEST(Scans, ClassNumbers) {
    RawSections raw;
    raw.class_names = {"A", "B", "C"};
    const std::unordered_map<std::string, std::int64_t> written{{"B", 507}};
    EXPECT_EQ(map_class_number(raw, written, true, 501), (std::pair<bool, std::int64_t>{true, 507}));
    EXPECT_FALSE(map_class_number(raw, written, true, 500).first);  // class A not written
    EXPECT_FALSE(map_class_number(raw, written, true, 499).first);
    EXPECT_FALSE(map_class_number(raw, written, false, 501).first);
    raw.all_classes_kept = true;
    raw.classes.resize(5);
    EXPECT_EQ(map_class_number(raw, {}, true, 504), (std::pair<bool, std::int64_t>{true, 504}));
    EXPECT_FALSE(map_class_number(raw, {}, true, 505).first);

    Groups g{T(102, "{ACAD_REACTORS"), T(91, "1"), T(102, "}"), T(91, "2"), T(91, "3")};
    set_class_number(g, 600);
    EXPECT_EQ(g[1].value.to_text(), "1");
    EXPECT_EQ(g[3], (dxf::Group{91, dxf::Value::integer(600)}));
    Groups xdata{T(1001, "APP"), T(91, "9")};
    set_class_number(xdata, 600);
    EXPECT_EQ(xdata[1].value.to_text(), "9");
}

TEST(Scans, NamesAndLookups) {
    const Groups apps{T(1001, "Foo"), T(1000, "x"), T(1001, " FOO "), T(1001, "bar")};
    EXPECT_EQ(xdata_app_spellings(GroupView(apps)), (std::map<std::string, std::string>{{"BAR", "bar"}, {"FOO", "FOO"}}));
    EXPECT_EQ(nod_names_by_handle({{"First", 0x1F}, {"Later", 0x1F}}).at("1F"), "Later");
    EXPECT_EQ(new_class_names({{{1, "a"}}, {{2, "none"}}, {{1, " A "}}, {{1, "B"}}}, {}),
              (std::vector<std::string>{"A", "A", "B"}));
    EXPECT_EQ(new_class_names({{{1, "a"}}, {{1, "B"}}}, {"B"}), std::vector<std::string>{"A"});

    const Groups list{T(0, "SECTION"), T(2, "TABLES"), T(0, "TABLE"), T(2, "APPID"), T(0, "APPID"), T(2, "one"),
                      T(0, "APPID"), T(1001, "X"), T(2, "xdata name"), T(0, "ENDTAB"), T(0, "APPID"), T(2, "after"),
                      T(0, "ENDSEC"), T(0, "SECTION"), T(2, "BLOCKS"), T(0, "BLOCK"), T(2, "*Model_Space"),
                      T(0, "ENDBLK"), T(0, "BLOCK"), T(2, "Open"), T(0, "ENDSEC"), T(0, "CLASS"), T(1001, "A"),
                      T(1, "IN XDATA")};
    const auto records = index_records(list);
    EXPECT_EQ(registered_app_names(records, list, 2), (TextSet{"ONE"}));
    EXPECT_EQ(find_block_end(records, list, "  *MODEL_space "), 17u);
    EXPECT_FALSE(find_block_end(records, list, "Open"));
    EXPECT_TRUE(written_class_names(records, list).empty());
    const NameIndex names{{{"BLOCK_RECORD", "*PAPER_SPACE"}, "1E"}};
    EXPECT_EQ(block_record_handle(names, "*Paper_Space"), "1E");

    RawSections raw;
    raw.objects = {{"XRECORD", {{5, "A"}, {330, "c"}}, doc::Handle{0xA}}, {"XRECORD", {{5, "B"}}, doc::Handle{0xB}}};
    const auto owners = object_owner_map(raw);
    EXPECT_EQ(owners.at("A"), "C");
    EXPECT_FALSE(owners.at("B"));

    doc::Document d;
    doc::Common with_data;
    with_data.xdata = {{1001, "APP"}};
    d.model.insert({doc::Handle{0x20}, with_data, doc::Line{}});
    d.model.insert({doc::Handle{0x21}, doc::Common{}, doc::Line{}});
    const XdataMap xdata = entity_xdata_map(d);
    EXPECT_EQ(xdata.size(), 1u);
    // An entity with extended data and no stored extras gets extras of that data alone.
    std::optional<RawExtras> built;
    const RawExtras* x = entity_extras_with_xdata({}, xdata, 0x20, built);
    ASSERT_NE(x, nullptr);
    RawExtras only_data;
    only_data.xdata = {{1001, "APP"}};
    EXPECT_EQ(*x, only_data);
    EXPECT_EQ(entity_extras_with_xdata({}, xdata, 0x21, built), nullptr);
}

}  // namespace
}  // namespace plandrix::io::dxf_raw
