// Which objects a read keeps, and what it keeps of modelled records.

#include <gtest/gtest.h>

#include "io/dxf_raw/capture.hpp"
#include "io/dxf_raw/merge_parts.hpp"
#include "io/open.hpp"

namespace plandrix::io::dxf_raw {
namespace {

dxf::Group T(std::int32_t code, std::string text) { return {code, dxf::Value::text(std::move(text))}; }

// OBJECTS records as groups; the keep rule runs over them until it settles,
// as a read does.
struct Objects {
    Groups groups;
    void add(std::string type, std::string handle, std::string owner, std::vector<dxf::Group> more = {}) {
        groups.push_back(T(0, std::move(type)));
        groups.push_back(T(5, std::move(handle)));
        groups.push_back(T(330, std::move(owner)));
        groups.insert(groups.end(), more.begin(), more.end());
    }

    // Handle text to keep flag.
    std::map<std::string, bool> keep(const EntityHandleMap& entities,
                                     const std::unordered_map<std::string, std::string>& xdictionaries = {}) const {
        const std::vector<SectionRecord> records = split_records(GroupView(groups));
        std::vector<RecordHeader> headers;
        for (const SectionRecord& r : records) headers.push_back(read_record_header(r.groups));
        ObjectIndex index;
        for (std::size_t i = 0; i < records.size(); ++i)
            index.try_emplace(*doc::Handle::parse_hex(*headers[i].handle), i);
        const OwnerLists owners = collect_owner_lists(records, headers);
        const SymbolIndex symbols;
        KeepRule rule{records, headers, index, owners, headers.front().handle, dictionary_entries(records.front().groups),
                      entities, xdictionaries, symbols};
        std::vector<bool> flags = rule.object_keep_flags({});
        for (int i = 0; i < 64; ++i) {
            std::vector<bool> next = rule.object_keep_flags(flags);
            if (next == flags) break;
            flags = std::move(next);
        }
        std::map<std::string, bool> out;
        for (std::size_t i = 0; i < records.size(); ++i) out.emplace(*headers[i].handle + "#" + std::to_string(i), flags[i]);
        return out;
    }
};

TEST(KeepRule, FollowsChainsOfOwners) {
    Objects o;
    o.add("DICTIONARY", "C", "0",
          {T(3, "PLANDRIX_CONSTRAINTS"), T(350, "9A"), T(3, "ACAD_LAYOUT"), T(350, "1A"), T(3, "ACAD_MATERIAL"),
           T(350, "3A"), T(3, "DUPE"), T(350, "DA")});
    o.add("DICTIONARY", "9A", "C");
    o.add("DICTIONARY", "1A", "C");
    o.add("DICTIONARY", "3A", "C", {T(3, "X"), T(360, "2A")});
    o.add("MATERIAL", "3B", "3A");
    o.add("XRECORD", "2A", "0");  // placed under the object naming it
    o.add("XRECORD", "5A", "5A");  // owns itself
    o.add("XRECORD", "AA", "AB");
    o.add("XRECORD", "AB", "AA");
    o.add("XRECORD", "E1", "EE");  // owned by an unmodelled entity
    o.add("XRECORD", "E2", "EF");  // owned by a modelled one
    o.add("XRECORD", "DA", "C");
    o.add("XRECORD", "DA", "C");  // a handle used twice
    o.add("XRECORD", "9B", "9A");
    const auto keep = o.keep({{0xEE, true}, {0xEF, false}});
    const std::map<std::string, bool> want{
        {"C#0", false},  {"9A#1", false}, {"1A#2", false}, {"3A#3", true},  {"3B#4", true},
        {"2A#5", true},  {"5A#6", false}, {"AA#7", false}, {"AB#8", false}, {"E1#9", true},
        {"E2#10", false}, {"DA#11", true}, {"DA#12", false}, {"9B#13", false}};
    EXPECT_EQ(keep, want);
}

TEST(KeepRule, WalksStopAfterSixtyFourOwners) {
    for (const int depth : {63, 64}) {
        Objects o;
        o.add("DICTIONARY", "C", "0", {T(3, "DEEP"), T(350, "100")});
        // Listed from the bottom of the chain up, so the first walk is the
        // longest.
        for (int k = depth; k >= 0; --k)
            o.add("XRECORD", std::to_string(100 + k), k == 0 ? "C" : std::to_string(100 + k - 1));
        const auto keep = o.keep({});
        EXPECT_EQ(keep.at(std::to_string(100 + depth) + "#1"), depth < 64) << depth;
    }
}

TEST(KeepRule, ExtensionDictionariesOfModelledRecords) {
    Objects o;
    o.add("DICTIONARY", "C", "0");
    o.add("DICTIONARY", "EA", "EF", {T(3, "ACAD_SORTENTS"), T(360, "5A"), T(3, "THIRD"), T(360, "7A")});
    o.add("SORTENTSTABLE", "5A", "EA");
    o.add("XRECORD", "7A", "EA");
    o.add("DICTIONARY", "EB", "EC", {T(3, "ACAD_DIMASSOC"), T(360, "5B")});
    o.add("DIMASSOC", "5B", "EB");
    // A dictionary owned by another object keeps such entries.
    o.add("DICTIONARY", "FA", "EE", {T(3, "ACAD_SORTENTS"), T(360, "5C")});
    o.add("SORTENTSTABLE", "5C", "FA");
    const auto keep = o.keep({{0xEF, false}, {0xEC, false}, {0xEE, true}}, {{"EF", "EA"}, {"EC", "EB"}});
    const std::map<std::string, bool> want{{"C#0", false}, {"EA#1", true}, {"5A#2", false}, {"7A#3", true},
                                           {"EB#4", false}, {"5B#5", false}, {"FA#6", true}, {"5C#7", true}};
    EXPECT_EQ(keep, want);
}

TEST(RecordExtras, ForeignExtendedDataAndEntityGroups) {
    Groups line{T(5, "1"), T(100, "AcDbEntity"), T(8, "0"), T(347, "2A"), T(420, "255"), T(430, "RAL$1000"),
                T(284, "1"), T(100, "AcDbLine"), T(347, "99")};
    const std::vector<std::pair<std::string, std::vector<dxf::Group>>> apps{
        {"ACAD", {T(1000, "a")}},
        {"AcadAnnotative", {T(1000, "b")}},
        {"PLANDRIX", {T(1000, "c")}},
        {"BadCode", {T(62, "1")}},
        {"Unbalanced", {T(1002, "}"), T(1002, "{")}},
        {"Other", {T(1002, "{"), T(1000, "d"), T(1002, "}")}},
    };
    for (const auto& [app, groups] : apps) {
        line.push_back(T(1001, app));
        line.insert(line.end(), groups.begin(), groups.end());
    }
    const RawExtras x = record_extras("LINE", GroupView(line), true, false, {});
    EXPECT_EQ(x.xdata, (std::vector<RawTag>{{1001, "ACAD"}, {1000, "a"}, {1001, "Other"}, {1002, "{"},
                                            {1000, "d"}, {1002, "}"}}));
    EXPECT_EQ(x.extra_groups, (std::vector<RawTag>{{347, "2A"}, {284, "1"}}));
    EXPECT_EQ(x.true_color, (std::pair<std::string, std::string>{"255", "RAL$1000"}));
    // A dimension's ACAD block belongs to the model.
    EXPECT_TRUE(record_extras("DIMENSION", GroupView(line), true, false, {}).xdata.size() == 4);
    // An unmodelled record keeps no entity groups; a blank colour name is no colour name.
    const Groups blank{T(100, "AcDbEntity"), T(420, "1"), T(430, "  "), T(347, "2")};
    EXPECT_EQ(record_extras("X", GroupView(blank), true, true, {}), RawExtras{});
    EXPECT_FALSE(record_extras("X", GroupView(blank), true, false, {}).true_color);
}

TEST(RecordExtras, LargeBlockLeftOutLaterOneKept) {
    Groups g{T(1001, "Big")};
    for (int i = 0; i < 20000; ++i) g.push_back(T(1000, "x"));
    g.push_back(T(1001, "Small"));
    for (int i = 0; i < 100; ++i) g.push_back(T(1070, "1"));
    const RawExtras x = record_extras("LINE", GroupView(g), true, false, {});
    ASSERT_EQ(x.xdata.size(), 101u);
    EXPECT_EQ(x.xdata.front(), (RawTag{1001, "Small"}));
}

doc::Document open_text(const std::string& text) {
    auto opened = open({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "kept.dxf");
    return opened ? std::move(opened->document) : doc::Document{};
}

TEST(Capture, SectionNamesAndTheStoreItReplaces) {
    const std::string objects =
        "0\nDICTIONARY\n5\nC\n330\n0\n3\nMINE\n350\nA0\n0\nXRECORD\n5\nA0\n330\nC\n1\nkept\n0\nENDSEC\n";
    // Upper-case OBJECTS only; data store and header in any case.
    const doc::Document lower = open_text("0\nSECTION\n2\nheader\n9\n$ACADVER\n1\nAC1032\n0\nENDSEC\n"
                                          "0\nSECTION\n2\nobjects\n0\n" + objects.substr(2) +
                                          "0\nSECTION\n2\nacdsdata\n0\nACDSRECORD\n90\n1\n0\nENDSEC\n0\nEOF\n");
    EXPECT_TRUE(lower.raw_sections->objects.empty());
    EXPECT_EQ(lower.raw_sections->acds_data, (std::vector<RawTag>{{0, "ACDSRECORD"}, {90, "1"}}));
    EXPECT_EQ(lower.raw_sections->acadver, "AC1032");
    const doc::Document upper = open_text("0\nSECTION\n2\nOBJECTS\n0\n" + objects.substr(2) + "0\nEOF\n");
    ASSERT_EQ(upper.raw_sections->objects.size(), 1u);
    EXPECT_EQ(upper.raw_sections->objects.front().record_type, "XRECORD");
    EXPECT_FALSE(upper.raw_sections->acadver);
    // Only an $ACADVER: the new drawing's store stays.
    const doc::Document plain = open_text("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1024\n0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(*plain.raw_sections, RawSections{});
    // $ACADVER followed by another variable records nothing.
    const doc::Document no_value = open_text("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n9\n$X\n0\nENDSEC\n0\nSECTION\n2\n"
                                             "OBJECTS\n0\n" + objects.substr(2) + "0\nEOF\n");
    EXPECT_FALSE(no_value.raw_sections->acadver);
}

TEST(Capture, ClassNamesByNumber) {
    std::string classes = "0\nSECTION\n2\nCLASSES\n";
    for (const char* name : {"ALPHA", "BETA", "GAMMA"}) classes += "0\nCLASS\n1\n" + std::string(name) + "\n";
    classes += "0\nENDSEC\n";
    const std::string objects =
        "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n330\n0\n3\nP\n350\nA0\n3\nQ\n350\nA1\n"
        "0\nACAD_PROXY_OBJECT\n5\nA0\n330\nC\n102\n{ACAD_REACTORS\n91\n500\n102\n}\n91\n501\n"
        "0\nACAD_PROXY_OBJECT\n5\nA1\n330\nC\n91\n499\n0\nENDSEC\n";
    const doc::Document d = open_text(classes + objects + "0\nEOF\n");
    EXPECT_EQ(d.raw_sections->class_names, (std::vector<std::string>{"ALPHA", "BETA", "GAMMA"}));
    EXPECT_TRUE(d.raw_sections->all_classes_kept);
    EXPECT_EQ(d.raw_sections->classes.size(), 3u);
}

}  // namespace
}  // namespace plandrix::io::dxf_raw

namespace plandrix::io::dxf_raw {
namespace {

TEST(Capture, FirstRecordOfAHandleWinsAndCopiesShareTheStore) {
    const std::string line = "0\nLINE\n5\n100\n102\n{ACAD_REACTORS\n330\n%\n102\n}\n100\nAcDbEntity\n8\n0\n"
                             "100\nAcDbLine\n10\n0\n20\n0\n11\n1\n21\n1\n";
    auto with_reactor = [&](const char* r) {
        std::string s = line;
        s.replace(s.find('%'), 1, r);
        return s;
    };
    const doc::Document d = open_text(
        "0\nSECTION\n2\nENTITIES\n" + with_reactor("A1") + with_reactor("A2") +
        "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n330\n0\n3\nONE\n350\nA1\n3\nTWO\n350\nA2\n"
        "0\nXRECORD\n5\nA1\n330\nC\n0\nXRECORD\n5\nA2\n330\nC\n0\nENDSEC\n0\nEOF\n");
    ASSERT_TRUE(d.raw_sections->entity_extras.contains(0x100));
    EXPECT_EQ(d.raw_sections->entity_extras.at(0x100).reactors, std::vector<std::uint64_t>{0xA1});
    // A copy shares the store; changing the copy's kept objects leaves the
    // first drawing's as they were.
    doc::Document copy = d;
    EXPECT_EQ(copy.raw_sections.get(), d.raw_sections.get());
    doc::make_mut(copy.raw_sections).objects.clear();
    EXPECT_EQ(d.raw_sections->objects.size(), 2u);
    EXPECT_TRUE(copy.raw_sections->objects.empty());
}

}  // namespace
}  // namespace plandrix::io::dxf_raw
