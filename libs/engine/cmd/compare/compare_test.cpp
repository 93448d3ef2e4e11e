#include "engine/cmd/compare/compare.hpp"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/cmd/compare/fingerprint.hpp"
#include "engine/cmd/compare/support.hpp"
#include "engine/cmd/file/atomic.hpp"
#include "engine/cmd/file/io_file_hooks.hpp"
#include "engine/session.hpp"
#include "io/save.hpp"

namespace plandrix::engine::cmd::compare {
namespace {

using nlohmann::json;
using doc::Vec3;

doc::Handle add(doc::Document& d, doc::EntityKind kind, std::string layer = "0") {
    doc::Common common;
    common.layer = layer;
    return *d.add_entity(doc::Space::model(), common, std::move(kind));
}

doc::Line line(double x0, double y0, double x1, double y1) { return doc::Line{Vec3{x0, y0, 0}, Vec3{x1, y1, 0}}; }

// Changes one entity of the drawing in place.
template <class F>
void change(doc::Document& d, doc::Handle h, F&& f) {
    ASSERT_TRUE(d.model.update(h, std::forward<F>(f)));
}

TEST(CompareEngine, PairsByHandleThenByContentThenAsChanged) {
    doc::Document base = doc::Document::new_metric();
    const doc::Handle l1 = add(base, line(0, 0, 10, 0));
    const doc::Handle l2 = add(base, line(0, 5, 10, 5));
    const doc::Handle l3 = add(base, line(0, 9, 10, 9), "Walls");

    {  // Two copies of one drawing: all common.
        const DiffResult r = diff(base, base, std::nullopt);
        EXPECT_EQ(r.common, 3u);
        EXPECT_TRUE(r.added.empty() && r.removed.empty() && r.changed.empty());
    }
    {  // Moved, put on another layer, and a layer differing only in case.
        doc::Document other = base;
        change(other, l1, [](doc::Entity& e) { doc::get_if<doc::Line>(&e.kind)->b.x = 11; });
        change(other, l2, [](doc::Entity& e) { e.common.layer = "Doors"; });
        change(other, l3, [](doc::Entity& e) { e.common.layer = "WALLS"; });
        const DiffResult r = diff(base, other, std::nullopt);
        EXPECT_EQ(r.common, 1u);
        ASSERT_EQ(r.changed.size(), 2u);
        EXPECT_EQ(r.changed[0].current, l1);
        EXPECT_TRUE(r.changed[0].geometry_differs);
        EXPECT_FALSE(r.changed[0].properties_differ);
        EXPECT_EQ(r.changed[1].current, l2);
        EXPECT_FALSE(r.changed[1].geometry_differs);
        EXPECT_TRUE(r.changed[1].properties_differ);
    }
    {  // Erased and drawn again under a new handle: still the same.
        doc::Document other = base;
        other.remove_entity(l2);
        add(other, line(0, 5, 10, 5));
        const DiffResult r = diff(base, other, std::nullopt);
        EXPECT_EQ(r.common, 3u);
        EXPECT_TRUE(r.added.empty() && r.removed.empty() && r.changed.empty());
    }
    {  // One handle, two kinds: added and removed, never changed.
        doc::Document other = base;
        change(other, l1, [](doc::Entity& e) { e.kind = doc::Circle{Vec3{0, 0, 0}, 1}; });
        const DiffResult r = diff(base, other, std::nullopt);
        EXPECT_EQ(r.added, std::vector<doc::Handle>{l1});
        EXPECT_EQ(r.removed, std::vector<doc::Handle>{l1});
        EXPECT_TRUE(r.changed.empty());
    }
}

TEST(CompareEngine, IdenticalCopiesPairInDrawingOrder) {
    doc::Document current = doc::Document::new_metric();
    doc::Document other = doc::Document::new_metric();
    other.handle_seed = 0x1000;
    std::vector<doc::Handle> mine;
    for (int i = 0; i < 3; ++i) mine.push_back(add(current, doc::Circle{Vec3{1, 1, 0}, 2}));
    for (int i = 0; i < 2; ++i) add(other, doc::Circle{Vec3{1, 1, 0}, 2});
    const DiffResult r = diff(current, other, std::nullopt);
    EXPECT_EQ(r.common, 2u);
    EXPECT_EQ(r.added, std::vector<doc::Handle>{mine[2]});
    EXPECT_TRUE(r.removed.empty());
}

TEST(CompareEngine, NumbersCompareAfterRoundingToSixDecimals) {
    const struct {
        double a, b;
        bool same;
    } cases[] = {{1.0000004, 1.0000001, true}, {1.0000004, 1.0000006, false}, {-0.0000001, 0.0, true}};
    for (const auto& c : cases) {
        doc::Document current = doc::Document::new_metric();
        const doc::Handle h = add(current, line(0, 0, c.a, 0));
        doc::Document other = current;
        change(other, h, [&](doc::Entity& e) { doc::get_if<doc::Line>(&e.kind)->b.x = c.b; });
        EXPECT_EQ(diff(current, other, std::nullopt).changed.empty(), c.same) << c.a << " vs " << c.b;
    }
}

TEST(CompareEngine, BlockContentAndAttributesBelongToTheReference) {
    doc::Document current = doc::Document::new_metric();
    doc::Block door = doc::Block::named("DOOR");
    door.entities.insert(doc::Entity{doc::Handle{0x50}, {}, line(0, 0, 1, 0)});
    current.insert_block(doc::make_shared_record<doc::Block>(door));
    doc::Insert ref;
    ref.block = "door";
    doc::Attrib tag;
    tag.tag = "NO";
    tag.text.value = "1";
    ref.attribs.push_back(tag);
    const doc::Handle h = add(current, ref);

    doc::Document edited = current;
    door.entities.insert(doc::Entity{doc::Handle{0x50}, {}, line(0, 0, 2, 0)});
    edited.insert_block(doc::make_shared_record<doc::Block>(door));
    doc::Document retagged = current;
    change(retagged, h, [](doc::Entity& e) { doc::get_if<doc::Insert>(&e.kind)->attribs[0].text.value = "2"; });
    doc::Document moved_layer = current;
    change(moved_layer, h, [](doc::Entity& e) { e.common.layer = "X"; });

    for (const doc::Document* other : {&edited, &retagged}) {
        const DiffResult r = diff(current, *other, std::nullopt);
        ASSERT_EQ(r.changed.size(), 1u);
        EXPECT_TRUE(r.changed[0].geometry_differs);
        EXPECT_FALSE(r.changed[0].properties_differ);
    }
    const DiffResult r = diff(current, moved_layer, std::nullopt);
    ASSERT_EQ(r.changed.size(), 1u);
    EXPECT_FALSE(r.changed[0].geometry_differs);
}

TEST(CompareEngine, ComputedDimensionTextPositionIsNoChange) {
    for (const bool user_text : {false, true}) {
        doc::Document current = doc::Document::new_metric();
        doc::Dimension dim;
        dim.user_text_pos = user_text;
        dim.measurement = 10;
        const doc::Handle h = add(current, dim);
        doc::Document other = current;
        change(other, h, [](doc::Entity& e) {
            auto* d = doc::get_if<doc::Dimension>(&e.kind);
            d->text_mid.x += 3;
            d->measurement = 11;
        });
        EXPECT_EQ(diff(current, other, std::nullopt).changed.size(), user_text ? 1u : 0u);
    }
}

TEST(CompareEngine, OnlyTheFirstRecordsOfASpaceAreCompared) {
    doc::Document current = doc::Document::new_metric();
    std::vector<doc::Entity> lines;
    for (std::size_t i = 0; i <= kRecordLimit; ++i)
        lines.push_back(doc::Entity{doc::Handle{0x100 + i}, {}, line(0, static_cast<double>(i), 1, 0)});
    current.model = doc::Store::from_entities(std::move(lines));
    doc::Document other = doc::Document::new_metric();
    const DiffResult r = diff(current, other, std::nullopt);
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.added.size(), kRecordLimit);
}

TEST(CompareSupport, RelativePathsAreJoinedToTheFolder) {
    const struct {
        std::string path;
        std::optional<std::string> base;
        std::string expected;
    } cases[] = {
        {"img/a.png", "/work/other", "/work/other/img/a.png"},
        {"../a.png", "/work/other", "/work/a.png"},
        {"/abs/a.png", "/work/other", "/abs/a.png"},
        {"  ", "/work/other", "  "},
        {"img/a.png", std::nullopt, "img/a.png"},
    };
    for (const auto& c : cases) {
        std::string p = c.path;
        absolute_path(p, c.base);
        EXPECT_EQ(p, c.expected) << c.path;
    }
}

TEST(CompareSupport, BlockNamesOfObjectsAndTheirRenaming) {
    doc::Insert door;
    door.block = "door";
    doc::EntityKind kind = door;
    EXPECT_EQ(referenced_blocks(kind), std::vector<std::string>{"door"});
    EXPECT_TRUE(referenced_blocks(doc::Dimension{}).empty());
    EXPECT_TRUE(referenced_blocks(line(0, 0, 1, 1)).empty());
    retarget_block_reference(kind, {{"DOOR", "DOOR_2"}});
    EXPECT_EQ(doc::get_if<doc::Insert>(&kind)->block, "DOOR_2");
    doc::Insert window;
    window.block = "window";
    doc::EntityKind other = window;
    retarget_block_reference(other, {{"DOOR", "DOOR_2"}});
    EXPECT_EQ(doc::get_if<doc::Insert>(&other)->block, "window");

    doc::Store store;
    store.insert(doc::Entity{doc::Handle{1}, {}, doc::Viewport{}});
    store.insert(doc::Entity{doc::Handle{2}, {}, line(0, 0, 1, 1)});
    store.insert(doc::Entity{doc::Handle{3}, {}, line(0, 0, 2, 2)});
    const auto picked = entities_in_set(store, {1, 3});
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0]->handle.value, 3u);
    EXPECT_TRUE(entities_in_set(store, {}).empty());
    EXPECT_EQ(space_entities(store, 1).size(), 1u);
    EXPECT_EQ(space_entities(store, 10).size(), 2u);
}

class CompareCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        file::install_io_file_hooks();
        doc::Document a = doc::Document::new_metric();
        lines_.push_back(add(a, line(0, 0, 10, 0)));
        lines_.push_back(add(a, line(100, 100, 110, 100)));
        session_.open_document(a, "plan.dxf", std::nullopt);
        doc::Document b = a;
        change(b, lines_[0], [](doc::Entity& e) { doc::get_if<doc::Line>(&e.kind)->b.x = 20; });
        change(b, lines_[1], [](doc::Entity& e) { e.common.layer = "Other"; });
        session_.open_document(b, "rev2.dxf", std::nullopt);
        session_.current = 0;
    }
    std::string error_of(std::string_view name, const json& params) {
        auto r = session_.run_command_json(name, params);
        EXPECT_FALSE(r);
        return r ? std::string() : r.error().message();
    }
    json ok(std::string_view name, const json& params) {
        auto r = session_.run_command_json(name, params);
        EXPECT_TRUE(r) << r.error().message();
        return r ? *r : json();
    }
    Session session_;
    std::vector<doc::Handle> lines_;
};

TEST_F(CompareCommandTest, RefusesWhatNamesNoOtherDrawing) {
    const std::string prefix = "invalid parameters for `compare`: ";
    const struct {
        json params;
        std::string message;
    } cases[] = {
        {json(nullptr), "`path`, `data` (base64) or `document` is required"},
        {json{{"document", 0}}, "a drawing can't be compared with itself"},
        {json{{"document", -1}}, "no open drawing -1"},
        {json{{"document", 1.5}}, "no open drawing 1.5"},
        {json{{"document", "nothing"}}, "no open drawing \"nothing\""},
        {json{{"data", "***"}}, "invalid base64"},
        {json{{"path", 3}}, "`path`, `data` (base64) or `document` is required"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of("compare", c.params), prefix + c.message) << c.params.dump();
    EXPECT_EQ(session_.comparison, nullptr);
}

TEST_F(CompareCommandTest, SummarisesTheDifferencesAndKeepsTheComparison) {
    const json r = ok("compare", json{{"document", "  REV2.DXF "}});
    EXPECT_EQ(r["other"], "rev2.dxf");
    EXPECT_EQ(r["counts"], (json{{"added", 0}, {"removed", 0}, {"changed", 2}, {"common", 0}}));
    EXPECT_EQ(r["changed"][0], (json{{"handle", lines_[0].to_hex()},
                                     {"other", lines_[0].to_hex()},
                                     {"type", "Line"},
                                     {"what", "geometry"}}));
    EXPECT_EQ(r["changed"][1]["what"], "properties");
    EXPECT_EQ(r["message"], "Compared with rev2.dxf: 0 only in this drawing, 0 only in rev2.dxf, 2 changed, 0 the same.");
    // The upper change area first, then the lower row from the left; the
    // moved line's two positions lie in neighbouring cells of the grid.
    EXPECT_EQ(r["regions"], json::parse("[[[100,100],[110,100]],[[0,0],[10,0]],[[0,0],[20,0]]]"));
    ASSERT_NE(session_.comparison, nullptr);
    EXPECT_EQ(session_.comparison->owner, session_.documents[0].identity);

    EXPECT_EQ(ok("compareclose", json::object())["closed"], true);
    EXPECT_EQ(ok("compareclose", json::object())["closed"], false);
}

TEST_F(CompareCommandTest, ComparesWithBytesSentAsData) {
    auto dxf = io::dxf_bytes(*session_.documents[1].model, {});
    ASSERT_TRUE(dxf);
    const json r = ok("compare", json{{"path", 7}, {"data", file::base64_encode(*dxf)}});
    EXPECT_EQ(r["other"], "Drawing.dxf");
    EXPECT_EQ(r["counts"]["changed"], 2);
    EXPECT_FALSE(session_.comparison->other_source_path.has_value());
}

TEST_F(CompareCommandTest, ComparesWithAFileAndRemembersWhereItCameFrom) {
    const std::string dir = ::testing::TempDir() + "plandrix-compare-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string target = dir + "/b.dxf";
    auto dxf = io::dxf_bytes(*session_.documents[1].model, {});
    ASSERT_TRUE(dxf);
    ASSERT_TRUE(file::save_document_to_path(target, *dxf));
    const json r = ok("compare", json{{"path", target}});
    EXPECT_EQ(r["other"], "b.dxf");
    EXPECT_EQ(session_.comparison->other_source_path, target);
    const std::string missing = error_of("compare", json{{"path", dir + "/none.dxf"}});
    EXPECT_EQ(missing.rfind("invalid parameters for `compare`: " + dir + "/none.dxf: ", 0), 0u) << missing;
    std::filesystem::remove_all(dir);
}

TEST_F(CompareCommandTest, ListsAtMostAThousandOfEachButCountsAll) {
    doc::Document big = *session_.documents[0].model;
    for (int i = 0; i < 1500; ++i) add(big, line(i, 1, i, 2));
    session_.open_document(big, "big.dxf", std::nullopt);
    const json r = ok("compare", json{{"document", 0}});
    EXPECT_EQ(r["added"].size(), 1000u);
    EXPECT_EQ(r["counts"]["added"], 1500);
    EXPECT_EQ(r["counts"]["common"], 2);
}

TEST_F(CompareCommandTest, NavigationWrapsAndBelongsToTheComparedDrawing) {
    EXPECT_EQ(error_of("compare.next", json()), "invalid parameters for `compare`: no comparison: run COMPARE first");
    ok("compare", json{{"document", 1}});
    EXPECT_EQ(ok("compare.previous", json())["region"], 3);
    EXPECT_EQ(ok("compare.next", json())["message"], "Change area 1 of 3.");
    EXPECT_EQ(ok("compare.next", json())["region"], 2);
    EXPECT_EQ(ok("compare.next", json())["region"], 3);
    EXPECT_EQ(ok("compare.next", json())["region"], 1);
    // Area 1 is the line from (100, 100) to (110, 100): 10 wide, so 10 of
    // margin around it.
    const View view = session_.documents[0].views.model;
    EXPECT_DOUBLE_EQ(view.centre.x, 105);
    EXPECT_DOUBLE_EQ(view.centre.y, 100);

    session_.current = 1;
    EXPECT_EQ(error_of("compare.next", json()), "invalid parameters for `compare`: no comparison: run COMPARE first");
    session_.current = 0;
    EXPECT_EQ(ok("compare.next", json())["region"], 2);
}

TEST_F(CompareCommandTest, IdenticalDrawingsHaveNoAreasToVisit) {
    session_.open_document(*session_.documents[0].model, "copy.dxf", std::nullopt);
    const json r = ok("compare", json{{"document", 0}});
    EXPECT_TRUE(r["regions"].empty());
    EXPECT_EQ(r["message"], "Compared with plan.dxf: 0 only in this drawing, 0 only in plan.dxf, 0 changed, 2 the same.");
    EXPECT_EQ(ok("compare.next", json()), (json{{"region", nullptr}, {"of", 0}, {"message", "No differences."}}));
}

TEST_F(CompareCommandTest, PromptTakesATitleOrAQuotedPath) {
    ASSERT_TRUE(session_.start_command("compare"));
    ASSERT_TRUE(session_.submit_line("rev2.dxf"));
    EXPECT_EQ(session_.comparison->other, "rev2.dxf");
    EXPECT_FALSE(session_.active.has_value());

    // The current drawing's own title is taken as a path.
    ASSERT_TRUE(session_.start_command("compare"));
    ASSERT_TRUE(session_.submit_line("\"plan.dxf\""));
    EXPECT_FALSE(session_.active.has_value());
    EXPECT_EQ(session_.history_lines.back().rfind("invalid parameters for `compare`: plan.dxf: ", 0), 0u)
        << session_.history_lines.back();
    EXPECT_EQ(session_.comparison->other, "rev2.dxf");

    ASSERT_TRUE(session_.start_command("compare"));
    ASSERT_TRUE(session_.handle_input(Input{Input::Enter{}}));
    EXPECT_FALSE(session_.active.has_value());
}

}  // namespace
}  // namespace plandrix::engine::cmd::compare
