#include <fstream>

#include <gtest/gtest.h>

#include "doc/entity_kinds.hpp"
#include "engine/reference_names.hpp"

namespace plandrix::engine {
namespace {

namespace fs = std::filesystem;

class ReferencePath : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("plandrix_refpath_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "work" / "plans");
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path touch(const fs::path& relative) {
        const fs::path p = root_ / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
        return p;
    }
    fs::path drawing() const { return root_ / "work" / "plans" / "a.dwg"; }
    fs::path root_;
};

TEST_F(ReferencePath, RelativeToTheDrawingFolderIsJoinedAsWritten) {
    touch("work/parts/bolt.dwg");
    auto found = resolve_reference_path("..\\parts\\bolt.dwg", drawing(), true);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, root_ / "work" / "plans" / ".." / "parts" / "bolt.dwg");
    // The same stored path with the flag clear is made absolute against the
    // drawing's folder.
    ASSERT_TRUE(resolve_reference_path("../parts/bolt.dwg", drawing(), false));
    // Without a drawing, a relative stored path names nothing.
    EXPECT_FALSE(resolve_reference_path("../parts/bolt.dwg", std::nullopt, false));
}

TEST_F(ReferencePath, MovedFileIsFoundBesideTheDrawing) {
    const fs::path copy = touch("work/plans/bolt.dwg");
    auto found = resolve_reference_path("/nowhere/on/this/machine/bolt.dwg", drawing(), false);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, copy);
}

TEST_F(ReferencePath, LetterCaseIsMatchedOnlyWhenUnambiguous) {
    const fs::path bolt = touch("work/plans/parts/bolt.dwg");
    auto found = resolve_reference_path("Parts\\Bolt.DWG", drawing(), true);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, bolt);
    touch("work/plans/parts/BOLT.dwg");
    EXPECT_FALSE(resolve_reference_path("Parts\\Bolt.DWG", drawing(), true));
}

TEST_F(ReferencePath, FoldersAndBlanksAreNeverAnswers) {
    fs::create_directories(root_ / "work" / "plans" / "sub.dwg");
    EXPECT_FALSE(resolve_reference_path("sub.dwg", drawing(), true));
    EXPECT_FALSE(resolve_reference_path("   ", drawing(), true));
    auto miss = resolve_reference_path("", drawing(), false);
    ASSERT_FALSE(miss);
    EXPECT_FALSE(miss.error().io_error);
}

TEST(EntityNames, BlockReferenceOrderAndReplacement) {
    doc::Insert ins;
    ins.block = "Door";
    doc::Attrib plain;
    plain.text.style = "S1";
    doc::Attrib own = plain;
    own.text.style = "S2";
    own.props.layer = "AttLayer";
    own.props.linetype = "Dashed";
    ins.attribs = {plain, own};
    doc::Entity e{doc::Handle{1}, {}, ins};
    e.common.layer = "Walls";

    std::vector<std::pair<NameRefKind, std::string>> seen;
    visit_entity_names(e, [&](NameRefKind k, std::string_view n) -> std::optional<std::string> {
        seen.emplace_back(k, std::string(n));
        if (k == NameRefKind::Layer) return "X$" + std::string(n);
        return std::nullopt;
    });
    const std::vector<std::pair<NameRefKind, std::string>> expected = {
        {NameRefKind::Layer, "Walls"}, {NameRefKind::Linetype, "ByLayer"}, {NameRefKind::Block, "Door"},
        {NameRefKind::TextStyle, "S1"}, {NameRefKind::TextStyle, "S2"},  {NameRefKind::Layer, "AttLayer"},
        {NameRefKind::Linetype, "Dashed"}};
    EXPECT_EQ(seen, expected);
    const auto& after = doc::get<doc::Insert>(e.kind);
    EXPECT_EQ(e.common.layer, "X$Walls");
    EXPECT_EQ(after.attribs[1].props.layer, "X$AttLayer");
    EXPECT_EQ(after.block, "Door");
    EXPECT_EQ(after.attribs[0].text.style, "S1");
}

TEST(EntityNames, KindsVisitTheirOwnNames) {
    doc::MLeader ml;
    ml.style = "Callout";
    ml.text = doc::MText{};
    ml.text->style = "Notes";
    ml.block = doc::Insert{};
    ml.block->block = "Tag";
    doc::Dimension dim;
    dim.style = "ISO";
    dim.block = "*D1";
    doc::Table table;
    struct Case {
        doc::EntityKind kind;
        std::vector<std::pair<NameRefKind, std::string>> names;  // after layer and linetype
    };
    const std::vector<Case> cases = {
        {ml, {{NameRefKind::MLeaderStyle, "Callout"}, {NameRefKind::TextStyle, "Notes"}, {NameRefKind::Block, "Tag"}}},
        {dim, {{NameRefKind::DimStyle, "ISO"}, {NameRefKind::Block, "*D1"}}},
        {table, {{NameRefKind::TableStyle, "Standard"}}},
        {doc::Line{}, {}},
    };
    for (const Case& c : cases) {
        doc::Entity e{doc::Handle{2}, {}, c.kind};
        std::vector<std::pair<NameRefKind, std::string>> seen;
        visit_entity_names(e, [&](NameRefKind k, std::string_view n) -> std::optional<std::string> {
            if (k != NameRefKind::Layer && k != NameRefKind::Linetype) seen.emplace_back(k, std::string(n));
            return "renamed";
        });
        EXPECT_EQ(seen, c.names);
        std::vector<std::string> now;
        visit_entity_names(e, [&](NameRefKind, std::string_view n) -> std::optional<std::string> {
            now.emplace_back(n);
            return std::nullopt;
        });
        EXPECT_EQ(now, std::vector<std::string>(c.names.size() + 2, "renamed"));
    }
}

}  // namespace
}  // namespace plandrix::engine
