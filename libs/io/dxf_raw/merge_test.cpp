// The merge of kept content into a written group list.

#include <gtest/gtest.h>

#include "io/dxf_raw/merge.hpp"
#include "io/dxf_raw/merge_parts.hpp"

namespace plandrix::io::dxf_raw {
namespace {

dxf::Group T(std::int32_t code, std::string text) { return {code, dxf::Value::text(std::move(text))}; }
dxf::Group I(std::int32_t code, std::int64_t v) { return {code, dxf::Value::integer(v)}; }

// A written file as the writer makes it: three classes, an APPID table, the
// block records of model space and two layouts, two lines, the root
// dictionary. Highest handle 2F, $HANDSEED 20.
Groups written() {
    return {T(0, "SECTION"), T(2, "HEADER"), T(9, "$HANDSEED"), T(5, "20"), T(0, "ENDSEC"),
            T(0, "SECTION"), T(2, "CLASSES"), T(0, "CLASS"), T(1, "WRITTENA"), T(0, "CLASS"), T(1, "WRITTENB"),
            T(0, "CLASS"), T(1, "WRITTENC"), T(0, "ENDSEC"),
            T(0, "SECTION"), T(2, "TABLES"), T(0, "TABLE"), T(2, "APPID"), T(5, "3"), I(70, 1), T(0, "APPID"),
            T(5, "4"), T(2, "ACAD"), I(70, 0), T(0, "ENDTAB"), T(0, "TABLE"), T(2, "BLOCK_RECORD"), T(5, "5"),
            T(0, "BLOCK_RECORD"), T(5, "6"), T(2, "*Model_Space"), T(0, "BLOCK_RECORD"), T(5, "7"),
            T(2, "*Paper_Space"), T(0, "BLOCK_RECORD"), T(5, "8"), T(2, "*Paper_Space0"), T(0, "ENDTAB"),
            T(0, "ENDSEC"),
            T(0, "SECTION"), T(2, "BLOCKS"), T(0, "BLOCK"), T(5, "9"), T(2, "*Paper_Space0"), T(0, "ENDBLK"),
            T(5, "A"), T(0, "ENDSEC"),
            T(0, "SECTION"), T(2, "ENTITIES"), T(0, "LINE"), T(5, "2A"), T(330, "6"), T(100, "AcDbEntity"),
            T(8, "0"), T(0, "LINE"), T(5, "2B"), T(330, "6"), T(100, "AcDbEntity"), T(8, "0"), T(0, "ENDSEC"),
            T(0, "SECTION"), T(2, "OBJECTS"), T(0, "DICTIONARY"), T(5, "C"), T(330, "0"), T(3, "ACAD_GROUP"),
            T(350, "D"), T(0, "DICTIONARY"), T(5, "D"), T(330, "C"), T(0, "LAYOUT"), T(5, "2F"), T(0, "ENDSEC"),
            T(0, "EOF")};
}

doc::Entity unknown(std::uint64_t h, std::string type, std::vector<RawTag> tags, std::string layer = "0") {
    doc::Common c;
    c.layer = layer;
    return doc::Entity{doc::Handle{h}, c, doc::Unknown{std::move(type), std::move(tags)}};
}

doc::Entity line(std::uint64_t h) { return doc::Entity{doc::Handle{h}, doc::Common{}, doc::Line{}}; }

std::vector<std::string> records_of(const Groups& g, std::string_view section) {
    std::vector<std::string> out;
    for (const IndexedRecord& r : index_records(g)) {
        if (r.section != section || r.record_type == "SECTION") continue;
        std::string s = r.record_type + ":";
        for (std::size_t i = r.start + 1; i < r.end; ++i) s += " " + std::to_string(g[i].code) + "=" + g[i].value.to_text();
        out.push_back(std::move(s));
    }
    return out;
}

std::string seed_of(const Groups& g) {
    for (std::size_t i = 0; i + 1 < g.size(); ++i)
        if (g[i].code == 9 && g[i].value.to_text() == "$HANDSEED") return g[i + 1].value.to_text();
    return {};
}

struct Fixture {
    doc::Document d;
    RawSections raw;

    Fixture() {
        // Classes of the read file: the third is not written by the writer
        // and comes back fourth.
        raw.class_names = {"OLD0", "OLD1", "KEPTC"};
        raw.classes = {{{1, "KEPTC"}, {2, "AcDbKept"}, {90, "0"}}};
        raw.referenced_symbols[0xC1] = {"NOD", ""};
        raw.objects = {
            {"ACAD_PROXY_OBJECT", {{5, "A0"}, {330, "C1"}, {100, "AcDbProxyObject"}, {91, "502"}, {95, " 7 "}},
             doc::Handle{0xA0}},
            {"ACAD_PROXY_OBJECT", {{5, "A1"}, {330, "C1"}, {91, "501"}}, doc::Handle{0xA1}},
            {"XRECORD", {{5, "A2"}, {330, "C1"}, {1, "same name as a written entry"}}, doc::Handle{0xA2}},
            {"XRECORD", {{5, "A3"}, {330, "A0"}, {340, "A2"}, {340, "2C"}}, doc::Handle{0xA3}},
        };
        raw.nod_entries = {{"PROXY", 0xA0}, {"DEAD", 0xA1}, {"acad_group ", 0xA2}};
        d.model.insert(line(0x2A));
        d.model.insert(unknown(0x2C, "MYENT",
                               {{5, "2C"}, {102, "{ACAD_REACTORS"}, {330, "A0"}, {102, "}"}, {330, "1F"},
                                {100, "AcDbEntity"}, {8, "old"}, {67, "0"}, {100, "AcDbMine"}, {10, "1.5"},
                                {1001, "GONE"}, {1000, "x"}},
                               "NEW"));
        d.model.insert(line(0x2B));
        d.layouts[1].entities.insert(unknown(0x2D, "PAPERENT", {{100, "AcDbEntity"}, {100, "AcDbPaper"}}));
        d.model.insert(unknown(0x2E, " PADDED", {}));
        d.model.insert(unknown(0x30, "vertex", {}));
        d.model.update(doc::Handle{0x2C}, [](doc::Entity& e) { e.common.xdata = {{1001, "MyApp"}, {1000, "kept"}}; });
        raw.entity_extras[0x2C].reactors = {0xA0};
    }

    Groups merged() {
        d.raw_sections = doc::make_shared_record<RawSections>(raw);
        Groups g = written();
        merge(g, d, {{0x2C, {"77"}}}, false);
        return g;
    }
};

TEST(Merge, PutsKeptContentBackInPlace) {
    Fixture f;
    const Groups g = f.merged();
    // Kept objects take the next free handles (30, 31…) in read order; the
    // proxy's class number follows its class to the fourth place.
    const auto objects = records_of(g, "OBJECTS");
    ASSERT_EQ(objects.size(), 6u) << ::testing::PrintToString(objects);
    EXPECT_EQ(objects[0], "DICTIONARY: 5=C 330=0 3=ACAD_GROUP 350=D 3=PROXY 350=30");
    // Its owner, the read file's root dictionary, is the written one.
    EXPECT_EQ(objects[3], "ACAD_PROXY_OBJECT: 5=30 330=C 100=AcDbProxyObject 91=503 95=7");
    EXPECT_EQ(objects[4], "XRECORD: 5=31 330=30 340=0 340=2C");
    EXPECT_EQ(objects[5], "ENDSEC:");
    EXPECT_EQ(records_of(g, "CLASSES"),
              (std::vector<std::string>{"CLASS: 1=WRITTENA", "CLASS: 1=WRITTENB", "CLASS: 1=WRITTENC",
                                        "CLASS: 1=KEPTC 2=AcDbKept 90=0", "ENDSEC:"}));
    // The kept entity between the lines, with its current layer, its kept
    // reactor, the writer's reactor and its current extended data.
    const auto entities = records_of(g, "ENTITIES");
    ASSERT_EQ(entities.size(), 4u) << ::testing::PrintToString(entities);
    EXPECT_EQ(entities[1],
              "MYENT: 5=2C 102={ACAD_REACTORS 330=30 330=77 102=} 330=6 100=AcDbEntity 8=NEW 100=AcDbMine 10=1.5 "
              "1001=MyApp 1000=kept");
    const auto blocks = records_of(g, "BLOCKS");
    EXPECT_EQ(blocks, (std::vector<std::string>{"BLOCK: 5=9 2=*Paper_Space0",
                                               "PAPERENT: 5=2D 330=8 8=0 100=AcDbEntity 67=1 100=AcDbPaper",
                                               "ENDBLK: 5=A", "ENDSEC:"}));
    // The application of the kept data is registered above every handle.
    const auto tables = records_of(g, "TABLES");
    EXPECT_EQ(tables[0], "TABLE: 2=APPID 5=3 70=2");
    EXPECT_EQ(tables[2], "APPID: 5=32 330=3 100=AcDbSymbolTableRecord 100=AcDbRegAppTableRecord 2=MyApp 70=0");
    EXPECT_EQ(seed_of(g), "33");
}

TEST(Merge, HandleSeedOnlyRaised) {
    // The kept object takes the next free handle: one above the highest
    // handle written (2F), or the seed when that is higher.
    const struct {
        std::string seed;
        bool survives;
        std::string want;
    } cases[] = {{"20", true, "31"}, {"zz", true, "31"}, {"5000", true, "5001"}, {"5000", false, "5000"}};
    for (const auto& [seed, survives, want] : cases) {
        doc::Document d;
        RawSections raw;
        raw.referenced_symbols[0xC1] = {"NOD", ""};
        raw.objects = {{"XRECORD", {{5, "A0"}, {330, "C1"}}, doc::Handle{0xA0}}};
        if (survives) raw.nod_entries = {{"MINE", 0xA0}};
        d.raw_sections = doc::make_shared_record<RawSections>(raw);
        Groups g = written();
        g[3] = T(5, seed);
        merge(g, d, {}, false);
        EXPECT_EQ(seed_of(g), want) << seed;
    }
}

TEST(Merge, AllClassesKeptComeFirst) {
    doc::Document d;
    RawSections raw;
    raw.all_classes_kept = true;
    raw.classes = {{{1, "WRITTENB"}, {90, "1"}}, {{1, "KEPTZ"}}};
    d.raw_sections = doc::make_shared_record<RawSections>(raw);
    Groups g = written();
    merge(g, d, {}, false);
    EXPECT_EQ(records_of(g, "CLASSES"),
              (std::vector<std::string>{"CLASS: 1=WRITTENB 90=1", "CLASS: 1=KEPTZ", "CLASS: 1=WRITTENA",
                                        "CLASS: 1=WRITTENC", "ENDSEC:"}));
}

TEST(Merge, SurvivalOfKeptObjects) {
    struct Case {
        const char* name;
        std::vector<RawRecord> objects;
        std::vector<std::string> survivors;
    };
    const std::vector<Case> cases{
        {"cycle",
         {{"XRECORD", {{5, "B0"}, {330, "B1"}}, doc::Handle{0xB0}},
          {"XRECORD", {{5, "B1"}, {330, "B0"}}, doc::Handle{0xB1}}},
         {}},
        {"owner 0 under the object naming it",
         {{"DICTIONARY", {{5, "B0"}, {330, "C1"}, {3, "X"}, {360, "B1"}}, doc::Handle{0xB0}},
          {"XRECORD", {{5, "B1"}, {330, "0"}}, doc::Handle{0xB1}}},
         {"B0", "B1"}},
        {"owned by a modelled entity, not anchored", {{"XRECORD", {{5, "B0"}, {330, "2A"}}, doc::Handle{0xB0}}}, {}},
        {"owned by a written unmodelled entity", {{"XRECORD", {{5, "B0"}, {330, "2C"}}, doc::Handle{0xB0}}}, {"B0"}},
    };
    for (const Case& c : cases) {
        doc::Document d;
        d.model.insert(unknown(0x2C, "MYENT", {}));
        RawSections raw;
        raw.referenced_symbols[0xC1] = {"NOD", ""};
        raw.objects = c.objects;
        for (const RawRecord& o : c.objects)
            if (o.tags[1].value == "C1") raw.nod_entries.emplace_back("ENTRY", o.handle.value);
        d.raw_sections = doc::make_shared_record<RawSections>(raw);
        Groups g = written();
        merge(g, d, {}, false);
        std::vector<std::string> types;
        for (const std::string& r : records_of(g, "OBJECTS"))
            if (r.starts_with("XRECORD") || r.starts_with("DICTIONARY: 5=3")) types.push_back(r);
        // Survivors are numbered from the next free handle, in read order.
        for (std::size_t i = 0; i < types.size(); ++i)
            EXPECT_TRUE(types[i].contains("5=3" + std::to_string(i) + " ")) << types[i];
        EXPECT_EQ(types.size(), c.survivors.size()) << c.name << ": " << ::testing::PrintToString(types);
    }
}


TEST(Merge, KeptEntitiesAtTheEndOfTheirSpace) {
    // Written: a model-space line, then a line of the current layout.
    Groups g{T(0, "SECTION"), T(2, "TABLES"), T(0, "TABLE"), T(2, "BLOCK_RECORD"), T(0, "BLOCK_RECORD"), T(5, "6"),
             T(2, "*Model_Space"), T(0, "BLOCK_RECORD"), T(5, "7"), T(2, "*Paper_Space"), T(0, "ENDTAB"),
             T(0, "ENDSEC"), T(0, "SECTION"), T(2, "ENTITIES"), T(0, "LINE"), T(5, "2A"), T(0, "LINE"), T(5, "2B"),
             T(0, "ENDSEC"), T(0, "EOF")};
    const std::vector<RawTag> acis{{100, "AcDbEntity"}, {100, "AcDbModelerGeometry"}, {1, "acis text"}};
    struct Case {
        bool ac1027;
        bool in_data_store;
        std::string want;
    };
    const Case cases[] = {
        {false, false, "LINE 3DSOLID TAIL LINE PAPERTAIL ENDSEC "},
        {true, false, "LINE TAIL LINE PAPERTAIL ENDSEC "},
        {true, true, "LINE 3DSOLID TAIL LINE PAPERTAIL ENDSEC "},
    };
    for (const Case& c : cases) {
        doc::Document d;
        d.model.insert(line(0x2A));
        d.model.insert(unknown(0x30, "3DSOLID", acis));
        d.model.insert(unknown(0x31, "TAIL", {}));
        d.layouts[0].entities.insert(line(0x2B));
        d.layouts[0].entities.insert(unknown(0x32, "PAPERTAIL", {}));
        RawSections raw;
        if (c.in_data_store) raw.acds_data = {{0, "ACDSRECORD"}, {2, "ASM_DATA"}, {320, "30"}};
        d.raw_sections = doc::make_shared_record<RawSections>(raw);
        Groups out = g;
        merge(out, d, {}, c.ac1027);
        std::string types;
        for (const std::string& r : records_of(out, "ENTITIES")) types += r.substr(0, r.find(':')) + " ";
        EXPECT_EQ(types, c.want) << c.ac1027 << c.in_data_store;
        if (c.want.starts_with("LINE 3DSOLID")) {
            EXPECT_EQ(records_of(out, "ENTITIES")[4], "PAPERTAIL: 5=32 330=7 67=1 8=0");
        }
    }
}

}  // namespace
}  // namespace plandrix::io::dxf_raw
