// Content the model does not hold survives open → save → open in place.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dxf/tag_reader.hpp"
#include "io/dxf_raw/merge.hpp"
#include "io/dxf_raw/merge_parts.hpp"
#include "io/open.hpp"
#include "io/save.hpp"

namespace plandrix::io::dxf_raw {
namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

std::string dxf(const std::vector<Pairs>& parts) {
    std::string out;
    for (const Pairs& p : parts)
        for (const auto& [code, value] : p) out += std::to_string(code) + "\n" + value + "\n";
    return out + "0\nEOF\n";
}

doc::Document open_text(const std::string& text) {
    auto opened = open({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "kept.dxf");
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
    return opened ? std::move(opened->document) : doc::Document{};
}

std::string save(const doc::Document& d, dxf::DxfVersion v = dxf::DxfVersion::AC1024) {
    auto bytes = dxf_bytes(d, {v, false});
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : std::string{};
}

Groups groups_of(const std::string& text) {
    auto list = dxf::parse({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 1u << 26);
    if (!list) return {};
    return dxf::GroupSpan(*list, 0, (*list)->size()).to_vector();
}

// "TYPE:code=value …" of each record of a section.
std::vector<std::string> section(const Groups& g, std::string_view name) {
    std::vector<std::string> out;
    for (const IndexedRecord& r : index_records(g)) {
        if (r.section != name || r.record_type == "SECTION" || r.record_type == "ENDSEC") continue;
        std::string s = r.record_type + ":";
        for (std::size_t i = r.start + 1; i < r.end; ++i)
            s += " " + std::to_string(g[i].code) + "=" + g[i].value.to_text();
        out.push_back(std::move(s));
    }
    return out;
}

std::string kinds(const doc::Store& s) {
    std::string out;
    for (const doc::Entity& e : s.iter()) {
        if (const auto* u = doc::get_if<doc::Unknown>(&e.kind)) out += u->dxf_type + " ";
        else if (doc::get_if<doc::Line>(&e.kind)) out += "line ";
        else out += "other ";
    }
    return out;
}

const Pairs kHeader{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1024"},
                    {9, "$HANDSEED"}, {5, "300"}, {0, "ENDSEC"}};
const Pairs kClasses{{0, "SECTION"}, {2, "CLASSES"}, {0, "CLASS"}, {1, "MYOBJ"}, {2, "AcDbMyObject"},
                     {3, "MyApp"}, {90, "0"}, {91, "0"}, {280, "0"}, {281, "0"}, {0, "ENDSEC"}};
const Pairs kTables{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "APPID"}, {5, "9"}, {70, "1"},
                    {0, "APPID"}, {5, "12"}, {2, "ACAD"}, {70, "0"}, {0, "ENDTAB"}, {0, "ENDSEC"}};
// A line with a foreign application's data, a reactor and an extension
// dictionary; an entity of an unknown kind; a second line.
const Pairs kEntities{
    {0, "SECTION"}, {2, "ENTITIES"},
    {0, "LINE"}, {5, "100"}, {102, "{ACAD_REACTORS"}, {330, "B1"}, {102, "}"}, {102, "{ACAD_XDICTIONARY"},
    {360, "B0"}, {102, "}"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"}, {10, "0"}, {20, "0"},
    {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}, {1001, "ForeignApp"}, {1000, "hello"}, {1070, "5"},
    {1001, "AcadAnnotative"}, {1000, "dropped"},
    {0, "MYENTITY"}, {5, "101"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbMyEntity"}, {10, "5"},
    {20, "5"}, {1, "payload"},
    {0, "LINE"}, {5, "102"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"}, {10, "2"}, {20, "0"},
    {30, "0"}, {11, "3"}, {21, "0"}, {31, "0"},
    {0, "ENDSEC"}};
// The root dictionary names the model's own group dictionary and a foreign
// one; the line's extension dictionary holds a sort table and an object of
// an unknown kind.
const Pairs kObjects{
    {0, "SECTION"}, {2, "OBJECTS"},
    {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "ACAD_GROUP"}, {350, "D"},
    {3, "MY_DATA"}, {350, "A0"},
    {0, "DICTIONARY"}, {5, "D"}, {330, "C"}, {100, "AcDbDictionary"},
    {0, "DICTIONARY"}, {5, "A0"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "ENTRY"}, {350, "A1"},
    {0, "XRECORD"}, {5, "A1"}, {330, "A0"}, {100, "AcDbXrecord"}, {1, "kept text"}, {340, "102"},
    {0, "DICTIONARY"}, {5, "B0"}, {330, "100"}, {100, "AcDbDictionary"}, {3, "ACAD_SORTENTS"}, {360, "B2"},
    {3, "KEEPME"}, {360, "B1"},
    {0, "MYOBJ"}, {5, "B1"}, {102, "{ACAD_REACTORS"}, {330, "B0"}, {102, "}"}, {330, "B0"}, {100, "AcDbMyObject"},
    {90, "7"},
    {0, "SORTENTSTABLE"}, {5, "B2"}, {330, "B0"}, {100, "AcDbSortentsTable"}, {331, "100"}, {5, "100"},
    {0, "ENDSEC"}};

TEST(RawSectionsRoundTrip, KeepsUnmodelledContentInPlace) {
    const doc::Document first = open_text(dxf({kHeader, kClasses, kTables, kEntities, kObjects}));
    const RawSections& raw = *first.raw_sections;
    std::vector<std::string> types;
    for (const RawRecord& o : raw.objects) types.push_back(o.record_type + " " + o.handle.to_hex());
    EXPECT_EQ(types, (std::vector<std::string>{"DICTIONARY A0", "XRECORD A1", "DICTIONARY B0", "MYOBJ B1"}));
    // The rebuilt sort table's entry leaves the kept extension dictionary.
    EXPECT_EQ(raw.objects[2].tags, (std::vector<RawTag>{{5, "B0"}, {330, "100"}, {100, "AcDbDictionary"},
                                                        {3, "KEEPME"}, {360, "B1"}}));
    EXPECT_EQ(raw.nod_entries, (std::vector<std::pair<std::string, std::uint64_t>>{{"MY_DATA", 0xA0}}));
    EXPECT_EQ(raw.class_names, std::vector<std::string>{"MYOBJ"});
    EXPECT_TRUE(raw.all_classes_kept);
    EXPECT_EQ(raw.acadver, "AC1024");
    ASSERT_TRUE(raw.entity_extras.contains(0x100));
    RawExtras line_extras;
    line_extras.has_xdictionary = true;
    line_extras.xdictionary = 0xB0;
    line_extras.reactors = {0xB1};
    EXPECT_EQ(raw.entity_extras.at(0x100), line_extras);
    const doc::Entity* line = first.entity(doc::Handle{0x100});
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->common.xdata.vec(),
              (std::vector<RawTag>{{1001, "ForeignApp"}, {1000, "hello"}, {1070, "5"}}));
    EXPECT_EQ(kinds(first.model), "line MYENTITY line ");

    const std::string saved = save(first);
    const Groups written = groups_of(saved);
    // The unknown entity stands between the two lines, in its space.
    std::vector<std::string> entity_types;
    for (const std::string& r : section(written, "ENTITIES")) entity_types.push_back(r.substr(0, r.find(':')));
    EXPECT_EQ(entity_types, (std::vector<std::string>{"LINE", "MYENTITY", "LINE"}));
    const auto classes = section(written, "CLASSES");
    EXPECT_TRUE(std::any_of(classes.begin(), classes.end(),
                            [](const std::string& c) { return c.starts_with("CLASS: 1=MYOBJ 2=AcDbMyObject"); }));
    const auto tables = section(written, "TABLES");
    EXPECT_TRUE(std::any_of(tables.begin(), tables.end(),
                            [](const std::string& r) { return r.starts_with("APPID:") && r.contains(" 2=ForeignApp "); }));

    const doc::Document second = open_text(saved);
    EXPECT_EQ(kinds(second.model), "line MYENTITY line ");
    const RawSections& again = *second.raw_sections;
    types.clear();
    for (const RawRecord& o : again.objects) types.push_back(o.record_type);
    EXPECT_EQ(types, (std::vector<std::string>{"DICTIONARY", "XRECORD", "DICTIONARY", "MYOBJ"}));
    ASSERT_EQ(again.nod_entries.size(), 1u);
    EXPECT_EQ(again.nod_entries.front().first, "MY_DATA");
    EXPECT_EQ(again.nod_entries.front().second, again.objects[0].handle.value);
    // The record's reference to the second line follows that line.
    const auto ref = std::find_if(again.objects[1].tags.begin(), again.objects[1].tags.end(),
                                  [](const RawTag& t) { return t.code == 340; });
    ASSERT_NE(ref, again.objects[1].tags.end());
    const doc::Entity* second_line = nullptr;
    for (const doc::Entity& e : second.model.iter()) second_line = &e;
    ASSERT_NE(second_line, nullptr);
    EXPECT_EQ(ref->value, second_line->handle.to_hex());
    // The first line keeps its data, reactor and extension dictionary.
    const doc::Entity& first_line = *second.model.iter().begin();
    EXPECT_EQ(first_line.common.xdata.vec(), line->common.xdata.vec());
    ASSERT_TRUE(again.entity_extras.contains(first_line.handle.value));
    const RawExtras& x = again.entity_extras.at(first_line.handle.value);
    EXPECT_TRUE(x.has_xdictionary);
    EXPECT_EQ(x.xdictionary, again.objects[2].handle.value);
    EXPECT_EQ(x.reactors, std::vector<std::uint64_t>{again.objects[3].handle.value});
    // Saving the reopened drawing writes the same kept content.
    const Groups rewritten = groups_of(save(second));
    for (const char* name : {"CLASSES", "ENTITIES", "OBJECTS"}) EXPECT_EQ(section(rewritten, name), section(written, name));
}

TEST(RawSectionsRoundTrip, PlainFileIsWrittenAsWithoutMerge) {
    const doc::Document d = open_text(dxf({kHeader, kTables,
                                           {{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "100"}, {8, "0"},
                                            {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {0, "ENDSEC"}}}));
    EXPECT_EQ(*d.raw_sections, RawSections{});
    Groups g = groups_of(save(d));
    const Groups before = g;
    merge(g, d, {}, false);
    EXPECT_EQ(g, before);
}

}  // namespace
}  // namespace plandrix::io::dxf_raw

namespace plandrix::io::dxf_raw {
namespace {

// Every cut of the fixture opens (or fails with a reader error) and saves
// without crashing or hanging, whatever part of the kept content is left.
TEST(RawSectionsRoundTrip, DamagedFilesOpenAndSave) {
    const std::string full = dxf({kHeader, kClasses, kTables, kEntities, kObjects});
    for (std::size_t cut = 0; cut < full.size(); cut += 7) {
        const std::string part = full.substr(0, cut) + "\n0\nEOF\n";
        auto opened = open({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()}, "cut.dxf");
        if (!opened) continue;
        const auto bytes = dxf_bytes(opened->document, {dxf::DxfVersion::AC1024, false});
        ASSERT_TRUE(bytes) << cut;
        EXPECT_FALSE(groups_of(*bytes).empty()) << cut;
    }
}

}  // namespace
}  // namespace plandrix::io::dxf_raw

namespace plandrix::io::dxf_raw {
namespace {

// A block reference's clip is saved as objects in the reference's extension
// dictionary; the merge must write that dictionary although a modelled
// entity owns it, or the clip is lost.
TEST(RawSectionsRoundTrip, ClipOfABlockReferenceSurvives) {
    doc::Document d;
    d.insert_block(doc::make_shared_record<doc::Block>(doc::Block::named("B")));
    doc::Insert ins;
    ins.block = "B";
    ins.clip = doc::ClipBoundary{{{0, 0}, {2, 1}}, true, false};
    d.model.insert(doc::Entity{doc::Handle{0x50}, doc::Common{}, ins});
    const doc::Document back = open_text(save(d));
    const doc::Entity* e = back.entity(doc::Handle{0x50});
    ASSERT_NE(e, nullptr);
    const auto* read = doc::get_if<doc::Insert>(&e->kind);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->clip.has_value());
    EXPECT_EQ(read->clip->points, ins.clip->points);
    EXPECT_TRUE(back.raw_sections->objects.empty());
}

}  // namespace
}  // namespace plandrix::io::dxf_raw

namespace plandrix::io::dxf_raw {
namespace {

// A layer's colour-book name and a foreign application's data on it come
// back with the layer.
TEST(RawSectionsRoundTrip, LayerExtrasSurvive) {
    const Pairs tables{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {70, "1"},
                       {0, "LAYER"}, {5, "10"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"},
                       {2, "Walls"}, {70, "0"}, {62, "1"}, {420, "16711680"}, {430, "RAL$3020"}, {6, "Continuous"},
                       {1001, "LayerApp"}, {1000, "kept"}, {0, "ENDTAB"}, {0, "ENDSEC"}};
    const doc::Document first = open_text(dxf({kHeader, tables}));
    const SymbolKey key{"LAYER", "WALLS"};
    ASSERT_TRUE(first.raw_sections->symbol_extras.contains(key));
    const RawExtras& kept = first.raw_sections->symbol_extras.at(key);
    EXPECT_EQ(kept.xdata, (std::vector<RawTag>{{1001, "LayerApp"}, {1000, "kept"}}));
    EXPECT_EQ(kept.true_color, (std::pair<std::string, std::string>{"16711680", "RAL$3020"}));
    const doc::Document second = open_text(save(first));
    ASSERT_TRUE(second.raw_sections->symbol_extras.contains(key));
    EXPECT_EQ(second.raw_sections->symbol_extras.at(key), kept);
}

}  // namespace
}  // namespace plandrix::io::dxf_raw
