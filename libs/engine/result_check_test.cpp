#include "engine/result_check.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

doc::Entity entity(std::uint64_t h, doc::EntityKind kind) { return doc::Entity{doc::Handle{h}, {}, std::move(kind)}; }

TEST(NonFiniteGeometry, FindsCoordinatesRadiiAndScalesOfEveryKind) {
    doc::Text text;
    text.insert = {std::nan(""), 0, 0};
    doc::Insert scaled;
    scaled.block = "B";
    scaled.scale = {kInf, 1, 1};
    doc::LwPolyline poly;
    poly.vertices = {{{0, 0}, 0, 0, 0}, {{1, kInf}, 0, 0, 0}};
    doc::Hatch hatch;
    hatch.loops.push_back(doc::HatchLoop{});
    hatch.loops[0].vertices = {{{0, 0}, 0, 0, 0}, {{-kInf, 1}, 0, 0, 0}, {{1, 1}, 0, 0, 0}};

    const struct {
        doc::EntityKind kind;
        bool bad;
    } cases[] = {
        {doc::Line{{0, 0, 0}, {1, 1, 0}}, false},
        {doc::Line{{0, 0, 0}, {kInf, 1, 0}}, true},
        {doc::Circle{{0, 0, 0}, kInf}, true},
        {doc::Circle{{0, 0, 0}, 1e300}, false},
        {text, true},
        {scaled, true},
        {poly, true},
        {hatch, true},
        {doc::Ray{{{kInf, 0, 0}, {1, 0, 0}}}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(has_non_finite_geometry(entity(1, c.kind)), c.bad) << c.kind.serialize().dump();
}

TEST(NonFiniteGeometry, CommonPropertiesCountButExtendedDataDoesNot) {
    doc::Entity e = entity(1, doc::Line{{0, 0, 0}, {1, 0, 0}});
    e.common.xdata = {{1040, "nan"}};
    EXPECT_FALSE(has_non_finite_geometry(e));
    e.common.ltscale = std::nan("");
    EXPECT_TRUE(has_non_finite_geometry(e));

    const doc::Document d;
    EXPECT_FALSE(has_non_finite_values(d, entity(2, doc::Point{{1, 2, 0}, 0})));
    EXPECT_TRUE(has_non_finite_values(d, entity(3, doc::Line{{0, 0, 0}, {1e308 * 10, 0, 0}})));
}

TEST(NonFiniteGeometry, OnlyRecordsTheCommandChangedAreLookedAt) {
    doc::Document before;
    // An entity that was already broken before the command is not the
    // command's doing.
    (void)before.add_entity(doc::Space::model(), {}, doc::Line{{0, 0, 0}, {kInf, 0, 0}});
    const auto ok = before.add_entity(doc::Space::model(), {}, doc::Line{{0, 0, 0}, {1, 0, 0}});
    ASSERT_TRUE(ok.has_value());

    doc::Document after = before;
    (void)after.add_entity(doc::Space::model(), {}, doc::Circle{{5, 5, 0}, 1});
    EXPECT_FALSE(first_non_finite_change(before, after).has_value());

    ASSERT_TRUE(after.update_entity(*ok, [](doc::Entity& e) { doc::get<doc::Line>(e.kind).b.y = kInf; }));
    EXPECT_EQ(first_non_finite_change(before, after), *ok);
}

TEST(NonFiniteGeometry, LayoutsAndBlocksAreSearchedToo) {
    const doc::Document before;

    doc::Document in_layout = before;
    const auto h = in_layout.add_entity(doc::Space::paper("Layout1"), {}, doc::Circle{{0, 0, 0}, kInf});
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(first_non_finite_change(before, in_layout), *h);

    doc::Document in_block = before;
    doc::Block block = doc::Block::named("B");
    block.entities.insert(entity(0x77, doc::Line{{0, 0, 0}, {0, std::nan(""), 0}}));
    in_block.insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    EXPECT_EQ(first_non_finite_change(before, in_block), doc::Handle{0x77});
}

class ResultCheck : public ::testing::Test {
protected:
    void SetUp() override {
        session.open_document(doc::Document(), "Drawing1", std::nullopt);
        line = *session.add_entity(doc::Line{{0, 0, 0}, {1, 0, 0}});
        session.set_selection({line});
        snapshot = entry().model;
        selection = entry().selection;
    }

    DocumentEntry& entry() { return *session.current_document(); }

    Session session;
    doc::Handle line;
    doc::Shared<doc::Document> snapshot;
    std::vector<doc::Handle> selection;
};

TEST_F(ResultCheck, UnchangedOrFiniteResultsPass) {
    EXPECT_TRUE(check_result_coordinates(session, FindDocument::Current, 0, snapshot, selection, "move"));
    (void)session.add_entity(doc::Circle{{1, 1, 0}, 3});
    EXPECT_TRUE(
        check_result_coordinates(session, FindDocument::ByIdentity, entry().identity, snapshot, selection, "move"));
    EXPECT_NE(entry().model, snapshot);
}

TEST_F(ResultCheck, InfiniteResultIsRefusedAndTheDrawingPutBack) {
    // A move so large that the coordinates overflow.
    (void)doc::make_mut(entry().model).update_entity(line, [](doc::Entity& e) {
        auto& l = doc::get<doc::Line>(e.kind);
        l.a.x += 1.7e308;
        l.b.x += 1.7e308;
        l.a.x *= 2;
        l.b.x *= 2;
    });
    session.set_selection({});
    for (FindDocument find : {FindDocument::Current, FindDocument::ByIdentity}) {
        const doc::Shared<doc::Document> changed = entry().model;
        auto r = check_result_coordinates(session, find, entry().identity, snapshot, selection, "move");
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message(), "invalid parameters for `move`: the result is too large: object " +
                                           line.to_hex() +
                                           " would get infinite or undefined coordinates. Nothing was changed");
        EXPECT_EQ(entry().model, snapshot);
        EXPECT_EQ(entry().selection, selection);
        entry().model = changed;  // again for the other way of finding it
        entry().selection.clear();
    }
}

TEST_F(ResultCheck, AnotherDocumentOrNoneIsLeftAlone) {
    (void)doc::make_mut(entry().model).update_entity(
        line, [](doc::Entity& e) { doc::get<doc::Line>(e.kind).a.x = kInf; });
    const doc::Shared<doc::Document> changed = entry().model;
    EXPECT_TRUE(check_result_coordinates(session, FindDocument::ByIdentity, entry().identity + 1000, snapshot,
                                         selection, "move"));
    EXPECT_EQ(entry().model, changed);

    Session empty;
    EXPECT_TRUE(check_result_coordinates(empty, FindDocument::Current, 0, snapshot, selection, "move"));
}

TEST(SharedCommandPieces, MessagesAndConversions) {
    EXPECT_EQ(option_input_error().message(), "Invalid option keyword.");
    EXPECT_EQ(distance_input_error().message(), "Requires numeric distance or second point.");
    EXPECT_THAT(handle_list_of(entity(0x2A, doc::Point{})), ::testing::ElementsAre(doc::Handle{0x2A}));

    EXPECT_EQ(point_to_json({1, kInf}), nlohmann::json::parse("[1.0, null]"));
    EXPECT_EQ(point_to_json({std::nan(""), -2.5}), nlohmann::json::parse("[null, -2.5]"));

    const struct {
        const char* path;
        const char* stem;
    } stems[] = {
        {"C:\\maps\\site.plan.png", "site.plan"},
        {"images/.png", ".png"},
        {"noext", "noext"},
        {"", ""},
        {"dir.v2/file", "file"},
        {"a/b\\c.tar.gz", "c.tar"},
        {"trailing/", ""},
        {"..png", "."},
    };
    for (const auto& s : stems) EXPECT_EQ(file_stem_of(s.path), s.stem) << s.path;
}

TEST(SharedCommandPieces, TrimExtendPromptWritesItsLineAndClearsTheSelection) {
    Session session;
    session.open_document(doc::Document(), "Drawing1", std::nullopt);
    const doc::Handle h = *session.add_entity(doc::Line{{0, 0, 0}, {1, 0, 0}});
    for (bool extend : {false, true}) {
        session.set_selection({h});
        trim_extend_prompt(session, extend);
        EXPECT_EQ(session.history_lines.back(), extend ? "Select boundary edges ..." : "Select cutting edges ...");
        EXPECT_TRUE(session.selection().empty());
    }
}

}  // namespace
}  // namespace plandrix::engine
