#include "engine/cmd/file/census.hpp"

#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/cmd/file/commands.hpp"
#include "engine/cmd/file/io_file_hooks.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::file {
namespace {

using dxf::DxfVersion;
using nlohmann::json;

doc::Entity unknown(std::uint64_t h, std::string type, std::vector<doc::RawTag> tags = {}) {
    doc::Entity e;
    e.handle = doc::Handle{h};
    e.kind = doc::Unknown{std::move(type), std::move(tags)};
    return e;
}

// A solid that carries its modeler geometry inline, as files up to 2010 do.
doc::Entity inline_solid(std::uint64_t h) {
    return unknown(h, "3DSOLID", {{100, "AcDbEntity"}, {100, " AcDbModelerGeometry "}, {70, "1"}, {1, "abc"}, {3, "def"}});
}

doc::dxf_raw::RawSections& raw(doc::Document& d) {
    if (d.raw_sections == nullptr) d.raw_sections = doc::make_shared_record<doc::dxf_raw::RawSections>();
    return doc::make_mut(d.raw_sections);
}

std::string list(const LossCensus& c) { return c.list(); }

TEST(LossCensus, ModelledEntitiesLoseNothing) {
    doc::Document d;
    ASSERT_TRUE(d.add_entity(doc::Space::model(), {}, doc::Line{}).has_value());
    for (DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1024, DxfVersion::AC1027, DxfVersion::AC1032})
        EXPECT_TRUE(dwg_loss_census(d, v).empty());
    EXPECT_TRUE(dxf_loss_census(d).empty());
}

TEST(LossCensus, ProxiesKeptOnlyWithTheirClassInLateReleases) {
    doc::Document d;
    raw(d).class_names = {"ACDBSOMETHING"};
    for (std::uint64_t h : {0x40, 0x41, 0x42}) d.model.insert(unknown(h, "Acad_Proxy_Entity", {{91, "500"}}));
    d.model.insert(unknown(0x43, "ACAD_PROXY_ENTITY", {{91, "501"}}));  // no such class
    raw(d).objects.push_back(doc::dxf_raw::RawRecord{"acad_proxy_object", {{91, "500"}}, doc::Handle{0x50}});
    EXPECT_EQ(list(dwg_loss_census(d, DxfVersion::AC1032)), "1 ACAD_PROXY_ENTITY");
    EXPECT_EQ(list(dwg_loss_census(d, DxfVersion::AC1024)),
              "1 ACAD_PROXY_ENTITY, 1 ACAD_PROXY_OBJECT, 3 Acad_Proxy_Entity");
}

TEST(LossCensus, SolidsByReleaseAndDataStore) {
    doc::Document d;
    d.model.insert(inline_solid(0x60));
    // Inside a block too, and a solid without any inline geometry.
    doc::Block b = doc::Block::named("B");
    b.entities.insert(unknown(0x61, "Body", {{100, "AcDbEntity"}, {8, "0"}}));
    d.insert_block(doc::make_shared_record<doc::Block>(std::move(b)));
    d.model.insert(unknown(0x62, "OLE2FRAME"));
    d.model.insert(unknown(0x63, "ole2frame"));

    EXPECT_EQ(list(dwg_loss_census(d, DxfVersion::AC1024)), "1 Body, 1 ole2frame");
    EXPECT_EQ(list(dwg_loss_census(d, DxfVersion::AC1027)), "1 3DSOLID, 1 Body, 1 ole2frame");
    EXPECT_EQ(list(dxf_loss_census(d)), "1 3DSOLID, 1 BODY");

    // A data-store record for the solid keeps it in 2013 and later files.
    raw(d).acds_data = {{0, "SECTION"}, {2, "ACDSDATA"}, {0, "ACDSRECORD"}, {2, "ASM_DATA"}, {320, "60"}};
    EXPECT_EQ(list(dwg_loss_census(d, DxfVersion::AC1032)), "1 Body, 1 ole2frame");
    EXPECT_EQ(list(dxf_loss_census(d)), "1 BODY");
}

TEST(LossCensus, CountsSaturateAndListInByteOrder) {
    LossCensus c;
    c.add("ACAD_PROXY_OBJECT");
    c.add("3DSOLID", 2);
    EXPECT_EQ(c.list(), "2 3DSOLID, 1 ACAD_PROXY_OBJECT");
    EXPECT_EQ(dwg_loss_message(c), "Not saved in the DWG file (its writer can't write these object types yet; DXF keeps "
                                   "them, solids only when saved as 2010 or earlier): 2 3DSOLID, 1 ACAD_PROXY_OBJECT");
    c.add("3DSOLID", UINT64_MAX);
    EXPECT_EQ(c.counts().at("3DSOLID"), UINT64_MAX);
    EXPECT_FALSE(dwg_loss_message(LossCensus{}).has_value());
}

class CensusForPath : public ::testing::Test {
protected:
    void SetUp() override {
        session_.new_document(false);
        doc::Document& d = doc::make_mut(session_.current_document()->model);
        d.model.insert(inline_solid(0x60));
    }
    void set_version(std::string v) {
        doc::make_mut(session_.current_document()->model).header.set("ACADVER", doc::HeaderValue::Text{std::move(v)});
    }
    Session session_;
};

TEST_F(CensusForPath, VersionAndFormatPickTheCensus) {
    const struct {
        std::string acadver, path, expected;
    } cases[] = {
        {"AC1024", "a.dxf", ""},          {"AC1027", "a.dxf", "1 3DSOLID"}, {"", "a.DXF", "1 3DSOLID"},
        {"AC1015", "a.dwg", ""},          {"AC1024", "a.dwt", ""},          {"AC1032", "a.dwg", "1 3DSOLID"},
        {"AC1032", "a.svg", ""},          {"AC1032", "a.pdf", ""},          {"AC1032", "noext", "1 3DSOLID"},
    };
    for (const auto& c : cases) {
        set_version(c.acadver);
        EXPECT_EQ(list(loss_census_for_path(session_, c.path)), c.expected) << c.acadver << " " << c.path;
    }
    Session none;
    EXPECT_TRUE(loss_census_for_path(none, "a.dwg").empty());
}

TEST_F(CensusForPath, ExportReportsSetNotSavedAndHistory) {
    set_version("AC1024");
    json result = json::object();
    report_losses_for_path(session_, result, "out.dxf");
    EXPECT_FALSE(result.contains("notSaved"));
    set_version("AC1032");
    report_losses_for_path(session_, result, "out.dxf");
    EXPECT_EQ(result["notSaved"], (json{{"3DSOLID", 1}}));
    EXPECT_EQ(session_.history_lines.back(),
              "Not saved in the DXF file (2013 and later keep ACIS geometry in a data store these entities have no "
              "record in; save as 2010 or earlier to keep them): 1 3DSOLID");
    json picture = json::object();
    report_losses_for_path(session_, picture, "out.png");
    EXPECT_FALSE(picture.contains("notSaved"));
}

// A real save names what the file lost, at the release asked for.
TEST_F(CensusForPath, SaveAsReportsByRequestedRelease) {
    install_io_file_hooks();
    const auto dir = std::filesystem::temp_directory_path() / ("plandrix-census-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto kept = session_.run_command_json("saveas", json{{"path", (dir / "a.dxf").string()}, {"version", "2010"}});
    auto lost = session_.run_command_json("saveas", json{{"path", (dir / "b.dxf").string()}, {"version", "2018"}});
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(kept.has_value()) << kept.error().message();
    ASSERT_TRUE(lost.has_value()) << lost.error().message();
    EXPECT_FALSE(kept->contains("notSaved"));
    EXPECT_EQ((*lost)["notSaved"], (json{{"3DSOLID", 1}}));
}

}  // namespace
}  // namespace plandrix::engine::cmd::file
