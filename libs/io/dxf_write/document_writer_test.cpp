#include "io/dxf_write/document_writer.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "io/dxf_write/document_test_util.hpp"
#include "io/dxf_write/entity_test_util.hpp"
#include "io/dxf_write/group_writer.hpp"
#include "io/dxf_write/prepare.hpp"

namespace plandrix::io::dxf_write {
namespace {

using test::G;
using test::header_var;
using test::records;
using test::text_of;
using test::write;
using test::Groups;
using test::show;

constexpr std::uint64_t kAllOnes = std::numeric_limits<std::uint64_t>::max();

// The groups of one section, without its SECTION, name and ENDSEC groups.
Groups section(const Groups& groups, std::string_view name) {
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
        if (groups[i].code != 0 || groups[i].value.to_text() != "SECTION") continue;
        if (groups[i + 1].value.to_text() != name) continue;
        Groups out;
        for (std::size_t j = i + 2; j < groups.size(); ++j) {
            if (groups[j].code == 0 && groups[j].value.to_text() == "ENDSEC") break;
            out.push_back(groups[j]);
        }
        return out;
    }
    return {};
}

TEST(GroupWriter, AppendsTheSharedVocabulary) {
    GroupWriter w;
    w.handle_counter = 0x2A;
    w.point2(10, std::numeric_limits<double>::infinity(), 5.0);
    w.control_group("ACAD_REACTORS", 330, {});
    EXPECT_EQ(w.table_head("LAYER", 2), "2A");
    EXPECT_EQ(w.record_head("DIMSTYLE", "2A", "AcDbDimStyleTableRecord"), "2B");
    w.record_head("dimstyle", "2A", "X");
    EXPECT_EQ(show(w.groups), show(Groups{
                                  G(10, 0.0), G(20, 5.0), G(102, "{ACAD_REACTORS"), G(102, "}"),
                                  G(0, "TABLE"), G(2, "LAYER"), G(5, "2A"), G(330, "0"),
                                  G(100, "AcDbSymbolTable"), G(70, 2),
                                  G(0, "DIMSTYLE"), G(105, "2B"), G(330, "2A"),
                                  G(100, "AcDbSymbolTableRecord"), G(100, "AcDbDimStyleTableRecord"),
                                  G(0, "dimstyle"), G(5, "2C"), G(330, "2A"),
                                  G(100, "AcDbSymbolTableRecord"), G(100, "X")}));
}

TEST(GroupWriter, CutsExtendedDataStringsOnCharacterBoundaries) {
    // Bytes 254 and 255 form one two-byte character.
    std::string text(254, 'a');
    text += "\xC3\xA9";
    text += std::string(44, 'b');
    GroupWriter w;
    w.xdata_string(text);
    w.xdata_string(std::string(255, 'x'));
    EXPECT_EQ(w.groups[0].value.to_text(), std::string(254, 'a'));
    EXPECT_EQ(w.groups[1].value.to_text().size(), 255u);
}

TEST(GroupWriter, HandleCounterStopsAtAllOnesAndFlagsTheRepeat) {
    GroupWriter w;
    w.handle_counter = kAllOnes - 1;
    EXPECT_EQ(w.take_handle(), "FFFFFFFFFFFFFFFE");
    EXPECT_EQ(w.take_handle(), "FFFFFFFFFFFFFFFF");
    EXPECT_FALSE(w.handles_exhausted);
    EXPECT_EQ(w.take_handle(), "FFFFFFFFFFFFFFFF");
    EXPECT_TRUE(w.handles_exhausted);

    const struct {
        std::uint64_t seed, start;
    } cases[] = {{0, 0x1100}, {0x20, 0x1100}, {256, 0x1100}, {0x3000, 0x4000}, {0x5000, 0x6000},
                 {kAllOnes - 10, kAllOnes}};
    for (const auto& c : cases) EXPECT_EQ(counter_start(c.seed), c.start) << c.seed;

    WritePlan plan;
    plan.text_style_handles["STANDARD"] = "11";
    EXPECT_EQ(plan.text_style_handle("standard"), "11");
    EXPECT_EQ(plan.text_style_handle(""), std::nullopt);
}

TEST(DocumentWriter, RefusesASaveThatWouldGiveTwoRecordsOneHandle) {
    doc::Document d;
    d.handle_seed = kAllOnes - 4097;  // the counter starts one below the last handle
    auto result = write_document(d, dxf::DxfVersion::AC1032, dxf::DxfVersion::AC1032, false);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), kHandlesExhausted);
}

TEST(DocumentWriter, NewDrawingHoldsTheFramingEveryFileCarries) {
    doc::Document d;
    d.handle_seed = 0x2A;
    const Groups file = write(d);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(show({file.back()}), show({G(0, "EOF")}));

    const Groups header = section(file, "HEADER");
    EXPECT_EQ(show(header_var(header, "$ACADVER")), show({G(1, "AC1032")}));
    EXPECT_EQ(show(header_var(header, "$DWGCODEPAGE")), show({G(3, "ANSI_1252")}));
    EXPECT_TRUE(header_var(header, "$EXTMIN").empty());
    const Groups seed = header_var(header, "$HANDSEED");
    ASSERT_EQ(seed.size(), 1u);
    ASSERT_EQ(seed[0].code, 5);
    const std::uint64_t handseed = std::stoull(seed[0].value.to_text(), nullptr, 16);

    // Every handle the file holds is distinct and below $HANDSEED.
    std::set<std::string> seen;
    for (const dxf::Group& g : file) {
        if (g.code != 5 && g.code != 105) continue;
        if (&g == &seed[0]) continue;
        const std::string h = g.value.to_text();
        if (h == seed[0].value.to_text() && g.code == 5 && seen.empty()) continue;
        EXPECT_TRUE(seen.insert(h).second) << "repeated handle " << h;
    }
    for (const std::string& h : seen)
        if (h != seed[0].value.to_text()) {
            EXPECT_LT(std::stoull(h, nullptr, 16), handseed) << h;
        }

    std::vector<std::string> classes;
    for (const Groups& c : records(section(file, "CLASSES"), "CLASS")) {
        classes.push_back(text_of(c, 1));
        EXPECT_NE(text_of(c, 91), "<none>");
    }
    EXPECT_EQ(classes, (std::vector<std::string>{"TABLESTYLE", "MLEADERSTYLE", "ACDBDICTIONARYWDFLT",
                                                 "ACDBPLACEHOLDER", "SCALE"}));

    const Groups tables = section(file, "TABLES");
    std::vector<std::string> apps;
    for (const Groups& r : records(tables, "APPID")) apps.push_back(text_of(r, 2));
    EXPECT_EQ(apps, (std::vector<std::string>{"ACAD", "PLANDRIX", "AcadAnnotative", "AcCmTransparency",
                                              "AcAecLayerStandard"}));

    // The own handle seed entry carries the document's seed.
    const auto xrecords = records(section(file, "OBJECTS"), "XRECORD");
    ASSERT_EQ(xrecords.size(), 1u);
    EXPECT_EQ(text_of(xrecords[0], 1), "2A");
}

TEST(DocumentWriter, Release2000ClassesCarryNoInstanceCount) {
    const Groups file = write(doc::Document(), dxf::DxfVersion::AC1015);
    for (const Groups& c : records(section(file, "CLASSES"), "CLASS")) EXPECT_EQ(text_of(c, 91), "<none>");
}

TEST(DocumentWriter, BlockRecordsFollowTheLayoutOrderAndNameOrder) {
    doc::Document d;
    d.handle_seed = 0x20;
    d.active_layout = "LAYOUT2";
    d.insert_block(doc::Shared<doc::Block>(std::make_shared<const doc::Block>(doc::Block::named("b"))));
    d.insert_block(doc::Shared<doc::Block>(std::make_shared<const doc::Block>(doc::Block::named("C"))));
    const Groups tables = section(write(d), "TABLES");
    std::vector<std::string> names;
    for (const Groups& r : records(tables, "BLOCK_RECORD")) names.push_back(text_of(r, 2) + "@" + text_of(r, 5));
    EXPECT_EQ(names, (std::vector<std::string>{"*Model_Space@1100", "*Paper_Space@1101",
                                               "*Paper_Space0@1102", "C@1103", "b@1104"}));
    const SavePrep prep = prepare_save(d, dxf::DxfVersion::AC1032, false);
    ASSERT_EQ(prep.layout_blocks.size(), 2u);
    EXPECT_EQ(prep.layout_blocks[0].layout->name, "Layout2");
}

TEST(DocumentWriter, SameDocumentWritesTheSameGroupsTwice) {
    doc::Document d;
    d.layers.push_back(doc::Layer::named("Walls"));
    EXPECT_EQ(show(write(d)), show(write(d)));
}

}  // namespace
}  // namespace plandrix::io::dxf_write
