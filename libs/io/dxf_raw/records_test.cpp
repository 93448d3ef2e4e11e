// Record readers, handle texts, typed groups and the re-emission of kept
// records.

#include <gtest/gtest.h>

#include <cmath>

#include "io/dxf_raw/merge_parts.hpp"

namespace plandrix::io::dxf_raw {
namespace {

dxf::Group T(std::int32_t code, std::string text) { return {code, dxf::Value::text(std::move(text))}; }

std::string show(const Groups& groups) {
    std::string out;
    for (const dxf::Group& g : groups) {
        const char kind = g.value.is_text() ? 't' : g.value.is_real() ? 'r' : g.value.is_int() ? 'i' : g.value.is_bool() ? 'b' : 'x';
        out += std::to_string(g.code) + kind + "=" + g.value.to_text() + " ";
    }
    return out;
}

TEST(HandleText, CanonicalForms) {
    const std::pair<const char*, const char*> cases[] = {
        {"00A1", "A1"}, {" a1 \t", "A1"}, {"A1", "A1"}, {"0000", "0"}, {"xyz-1", "XYZ-1"},
        {"1FFFFFFFFFFFFFFFF", "1FFFFFFFFFFFFFFFF"}, {"1ffffffffffffffff", "1FFFFFFFFFFFFFFFF"}, {"", ""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(normalize_handle_text(in), want) << in;
}

TEST(RecordHeader, ReadsOwnerReactorsAndExtensionDictionary) {
    const Groups g{T(5, "0a"), T(5, "B"), T(102, "{ACAD_REACTORS"), T(330, "1f"), T(330, " 20 "), T(102, "}"),
                   T(102, "{ACAD_XDICTIONARY"), T(360, "30"), T(360, "31"), T(102, "}"), T(102, "{acad_reactors"),
                   T(330, "40"), T(102, "}"), T(330, "50"), T(1001, "APP"), T(5, "60"), T(330, "70")};
    const RecordHeader h = read_record_header(GroupView(g));
    EXPECT_EQ(h.handle, "A");
    EXPECT_EQ(h.owner, "50");
    EXPECT_EQ(h.reactors, (std::vector<std::string>{"1F", "20"}));
    EXPECT_EQ(h.xdictionary, "30");
    EXPECT_TRUE(h.has_reactors);
    // A lower-case reactors group is a foreign brace group.
    const Groups foreign{T(102, "{acad_reactors"), T(330, "40"), T(102, "}"), T(1001, "X"), T(330, "9")};
    const RecordHeader f = read_record_header(GroupView(foreign));
    EXPECT_FALSE(f.has_reactors);
    EXPECT_TRUE(f.reactors.empty());
    EXPECT_FALSE(f.owner);
}

TEST(RecordReaders, DictionaryEntriesAndSplitting) {
    const Groups d{T(3, "A"), T(3, "B"), T(350, "1f"), T(360, "2"), T(3, " C "), T(360, "003"), T(1000, "x"),
                   T(3, "D"), T(350, "4")};
    EXPECT_EQ(dictionary_entries(GroupView(d)),
              (std::vector<std::pair<std::string, std::string>>{{"B", "1F"}, {" C ", "3"}}));
    const Groups list{T(999, "note"), T(5, "1"), T(0, "LINE"), T(5, "2"), T(0, "CIRCLE")};
    const auto records = split_records(GroupView(list));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].record_type, "LINE");
    EXPECT_EQ(records[0].start, 2u);
    EXPECT_EQ(records[0].groups.size(), 1u);
    EXPECT_EQ(records[1].groups.size(), 0u);
}

TEST(RecordReaders, SymbolIndexOfTablesBlocksAndRootDictionary) {
    auto records = [](const Groups& g) { return split_records(GroupView(g)); };
    const Groups tables{T(0, "TABLE"), T(2, "LAYER"), T(5, "2"), T(0, "LAYER"), T(5, "0010"), T(2, " walls "),
                        T(0, "LAYER"), T(5, "11"), T(2, "WALLS"), T(0, "ENDTAB")};
    const Groups blocks{T(0, "BLOCK"), T(5, "20"), T(2, "*Model_Space"), T(0, "LINE"), T(5, "21"), T(0, "ENDBLK"),
                        T(5, "22")};
    const Groups objects{T(0, "DICTIONARY"), T(5, "c"), T(3, "ACAD_GROUP"), T(350, "d"), T(0, "DICTIONARY"),
                         T(5, "D"), T(3, "Doors"), T(350, "f0")};
    const SymbolIndex index = index_symbol_records(records(tables), records(blocks), records(objects));
    const std::vector<std::pair<std::string, SymbolKey>> want{
        {"2", {"TABLE", "LAYER"}},         {"10", {"LAYER", "WALLS"}}, {"11", {"LAYER", "WALLS"}},
        {"20", {"BLOCK", "*MODEL_SPACE"}}, {"22", {"ENDBLK", "*MODEL_SPACE"}}, {"C", {"NOD", ""}},
        {"D", {"NOD", "ACAD_GROUP"}},      {"F0", {"NOD/ACAD_GROUP", "DOORS"}}};
    EXPECT_EQ(index.size(), want.size());
    for (const auto& [key, symbol] : want) {
        ASSERT_TRUE(index.contains(key)) << key;
        EXPECT_EQ(index.at(key), symbol) << key;
    }
    EXPECT_TRUE(index_symbol_records({}, {}, records({T(0, "XRECORD"), T(5, "1")})).empty());
}

TEST(TypedGroup, ValueTypeFromTheCode) {
    const std::pair<RawTag, std::string> cases[] = {
        {{40, " 2.5 "}, "40r=2.5 "},  {{40, "1e400"}, "40t=1e400 "}, {{40, "NaN"}, "40t=NaN "},
        {{70, "12.5"}, "70t=12.5 "},   {{70, " 42 "}, "70i=42 "},      {{90, "+"}, "90t=+ "},
        {{290, "2"}, "290b=1 "},       {{290, "0"}, "290b=0 "},        {{310, " 0A1B "}, "310x=0A1B "},
        {{1, " text "}, "1t= text  "},  {{105, "1f"}, "105t=1f "},
    };
    for (const auto& [tag, want] : cases) EXPECT_EQ(show({typed_group(tag)}), want) << tag.code << " " << tag.value;
}

// A translation context: kept objects A0 (survives as 300) and A1 (does
// not); the read file's layer record 10 is written as 2F; entity 55 kept
// its handle.
struct Context {
    RawSections raw;
    HandleTranslation t{.sections = raw, .new_handles = {}, .kept_objects = {}, .written_symbols = {},
                        .written_entities = {}};
    Context() {
        raw.referenced_symbols[0x10] = {"LAYER", "WALLS"};
        raw.referenced_symbols[0x11] = {"LAYER", "GONE"};
        t.new_handles = {{"A0", "300"}};
        t.kept_objects = {"A0", "A1"};
        t.written_symbols = {{{"LAYER", "WALLS"}, "2F"}};
        t.written_entities = {0x55};
    }
};

TEST(HandleTranslation, TargetsInTheWrittenFile) {
    Context c;
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"00", "0"}, {"", "0"},       {"a0", "300"},         {"00A0", "300"}, {"A1", std::nullopt},
        {"10", "2F"}, {"11", std::nullopt}, {"055", "55"}, {"56", std::nullopt}, {"zz", std::nullopt},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(translate_handle(c.t, in), want) << in;
}

TEST(HandleTranslation, KeptRecordsDropDeadReferences) {
    Context c;
    const RawRecord dictionary{"DICTIONARY",
                               {{5, "a0"}, {102, "{ACAD_REACTORS"}, {330, "A1"}, {102, "}"}, {330, "11"},
                                {102, "{BLOCK"}, {330, "55"}, {360, "a0"}, {102, "}"}, {102, "{MIXED"}, {1, "text"},
                                {330, "55"}, {102, "}"}, {102, "{EMPTY"}, {102, "}"}, {3, "Alive"}, {350, "A0"},
                                {3, "Dead"}, {360, "A1"}, {105, "1f"}},
                               doc::Handle{0xA0}};
    Groups out;
    emit_record(c.t, dictionary, out);
    EXPECT_EQ(show(out),
              "0t=DICTIONARY 5t=300 330t=0 102t={BLOCK 360t=55 360t=300 102t=} 102t={MIXED 1t=text 330t=55 "
              "102t=} 3t=Alive 350t=300 105t=1f ");
    // Outside a dictionary a name and a handle are written group by group;
    // a record whose own handle does not survive is written with handle 0.
    out.clear();
    emit_record(c.t, {"XRECORD", {{5, "A1"}, {3, "Dead"}, {360, "A1"}}, doc::Handle{0xA1}}, out);
    EXPECT_EQ(show(out), "0t=XRECORD 5t=0 3t=Dead 360t=0 ");
}

TEST(HandleTranslation, ExtendedDataOfChosenApplicationsLeftOut) {
    Context c;
    Groups out;
    emit_groups_without_apps(c.t,
                             {{1001, "keep"}, {1005, "a0"}, {1001, "skipme"}, {1000, "x"}, {1001, "Other"}, {1070, "3"}},
                             {"SKIPME"}, out);
    EXPECT_EQ(show(out), "1001t=keep 1005t=300 1001t=Other 1070i=3 ");
    TextSet present{"300"};
    RawExtras x;
    x.reactors = {0xA0, 0xA1, 0x55};
    EXPECT_EQ(merge_reactor_handles(c.t, present, &x, {"0", "77", "55", "77"}),
              (std::vector<std::string>{"55", "77"}));
}


TEST(RecordWithExtras, PutsBackWhatTheModelDropped) {
    Context c;
    const RawExtras extras{.has_xdictionary = true,
                           .xdictionary = 0xA0,
                           .reactors = {0xA0, 0xA1},
                           .xdata = {{1001, "own"}, {1000, "dup"}, {1001, "Foreign"}, {1005, "A0"}},
                           .extra_groups = {{347, "10"}, {284, "1"}},
                           .true_color = std::pair<std::string, std::string>{"255", "RAL 1000"}};
    struct Case {
        const char* name;
        Groups groups;
        std::string want;
    };
    const std::vector<Case> cases{
        {"entity",
         {T(5, "2A"), T(330, "1F"), T(100, "AcDbEntity"), T(8, "0"), T(420, "255"), T(100, "AcDbLine"), T(10, "0"),
          T(1001, "OWN"), T(1005, "A0")},
         "5t=2A 102t={ACAD_REACTORS 330t=300 102t=} 102t={ACAD_XDICTIONARY 360t=300 102t=} 330t=1F "
         "100t=AcDbEntity 8t=0 420t=255 430t=RAL 1000 347t=2F 284i=1 100t=AcDbLine 10t=0 1001t=Foreign 1005t=300 "
         "1001t=OWN 1005t=A0 "},
        {"no groups", {}, "347t=2F 284i=1 1001t=own 1000t=dup 1001t=Foreign 1005t=300 "},
        {"own reactors, no handle",
         {T(102, "{ACAD_REACTORS"), T(330, "55"), T(102, "}"), T(100, "AcDbEntity"), T(420, "7")},
         "102t={ACAD_REACTORS 330t=55 330t=300 102t=} 102t={ACAD_XDICTIONARY 360t=300 102t=} 100t=AcDbEntity "
         "420t=7 347t=2F 284i=1 1001t=own 1000t=dup 1001t=Foreign 1005t=300 "},
    };
    for (const Case& k : cases) {
        Groups out;
        write_record_with_extras(c.t, "ENTITIES", "LINE", GroupView(k.groups), &extras, nullptr, false, out);
        EXPECT_EQ(show(out), k.want) << k.name;
    }
    // With translation on, the record's handle groups are translated, the
    // first owner excepted; the writer's reactors join the kept ones.
    const Groups kept{T(5, "2C"), T(330, "6"), T(330, "A0"), T(340, "56"), T(100, "AcDbEntity")};
    const std::vector<std::string> writer_reactors{"77"};
    Groups out;
    write_record_with_extras(c.t, "ENTITIES", "MYENT", GroupView(kept), nullptr, &writer_reactors, false, out);
    EXPECT_EQ(show(out), "5t=2C 102t={ACAD_REACTORS 330t=77 102t=} 330t=6 330t=300 340t=0 100t=AcDbEntity ");
    // The named-object dictionary gains the kept entries it does not name yet.
    c.raw.nod_entries = {{"Mine", 0xA0}, {"ACAD_GROUP", 0xA0}, {"Gone", 0xA1}};
    out.clear();
    const Groups root{T(5, "C"), T(3, " acad_group "), T(350, "D")};
    write_record_with_extras(c.t, "OBJECTS", "DICTIONARY", GroupView(root), nullptr, nullptr, true, out);
    EXPECT_EQ(show(out), "5t=C 3t= acad_group  350t=D 3t=Mine 350t=300 ");
}

}  // namespace
}  // namespace plandrix::io::dxf_raw
