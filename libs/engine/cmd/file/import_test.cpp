#include "engine/cmd/exchange/exchange.hpp"

#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "doc/transform.hpp"
#include "engine/cmd/file/atomic.hpp"
#include "engine/cmd/file/io_file_hooks.hpp"
#include "engine/file_hooks.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::exchange {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

doc::Entity line(std::uint64_t h, std::string layer, doc::Vec3 a, doc::Vec3 b) {
    doc::Entity e;
    e.handle = doc::Handle{h};
    e.common.layer = std::move(layer);
    e.kind = doc::Line{a, b};
    return e;
}

doc::Entity reference(std::uint64_t h, std::string block) {
    doc::Insert ins;
    ins.block = std::move(block);
    doc::Entity e;
    e.handle = doc::Handle{h};
    e.kind = std::move(ins);
    return e;
}

void add_block(doc::Document& d, std::string name, std::uint64_t content_handle) {
    doc::Block b = doc::Block::named(std::move(name));
    b.entities.insert(line(content_handle, "0", {0, 0, 0}, {1, 0, 0}));
    d.insert_block(doc::make_shared_record<doc::Block>(std::move(b)));
}

// The reader hands back a prepared drawing, so that what a file format can
// carry does not limit the cases.
class Import : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = file_hooks::installed();
        file_hooks::install(file_hooks::FileHooks{
            [this](std::span<const std::uint8_t>, std::string_view) -> std::expected<doc::Document, std::string> {
                return source_;
            },
            nullptr, nullptr});
        session_.new_document(false);
    }
    void TearDown() override {
        if (saved_) file_hooks::install(*saved_);
    }
    json run(json params) {
        auto r = import_drawing(session_, params);
        if (!r) return json{{"error", r.error().message()}};
        return *r;
    }
    const doc::Document& current() { return *session_.current_document()->model; }
    static json data() { return json{{"data", "eA=="}}; }

    std::optional<file_hooks::FileHooks> saved_;
    doc::Document source_;
    Session session_;
};

TEST_F(Import, ParameterErrorsInOrderLeaveTheDrawingAlone) {
    const std::uint64_t seed = current().handle_seed;
    const struct {
        json params;
        std::string message;
    } cases[] = {
        {json::object(), "`path` or `data` (base64) is required"},
        {json(5), "`path` or `data` (base64) is required"},
        {json{{"path", 5}}, "`path` or `data` (base64) is required"},
        {json{{"data", "eA=="}, {"at", json::array({1})}}, "`at` must be a point [x, y]"},
        {json{{"data", "eA=="}, {"scale", 0}}, "`scale` must be a non-zero number"},
        {json{{"data", "eA=="}, {"scale", "2"}}, "`scale` must be a non-zero number"},
        {json{{"data", "eA=="}, {"scale", 1e-10}}, "`scale` must be a non-zero number"},
        {json{{"data", "eA=="}, {"scale", 1e10}}, "`scale` must be a non-zero number"},
        {json{{"data", "eA=="}, {"scale", nullptr}}, "`scale` must be a non-zero number"},
        // The point comes before the scale and both before the source.
        {json{{"at", "nowhere"}, {"scale", 0}}, "`at` must be a point [x, y]"},
        {json{{"data", "e$A"}}, "invalid base64"},
        {json{{"path", "/nonexistent/plan.dxf"}},
         "/nonexistent/plan.dxf: No such file or directory"},
    };
    for (const auto& c : cases) {
        const json r = run(c.params);
        ASSERT_TRUE(r.contains("error")) << c.params.dump();
        EXPECT_EQ(r["error"], "invalid parameters for `import`: " + c.message) << c.params.dump();
    }
    EXPECT_EQ(current().handle_seed, seed);
    EXPECT_EQ(current().model.len(), 0u);
}

TEST_F(Import, AcceptedScalesAndPointForms) {
    source_.model.insert(line(0x10, "0", {1, 1, 0}, {2, 1, 0}));
    for (const json& at : {json("10,20"), json::array({10, 20, 5}), json{{"x", 10}, {"y", 20}}}) {
        json p = data();
        p["at"] = at;
        p["scale"] = -1;
        const json r = run(p);
        ASSERT_FALSE(r.contains("error")) << r.dump();
        const auto h = doc::Handle::parse_hex(r["handles"][0].get<std::string>());
        const auto* l = doc::get_if<doc::Line>(&current().entity(doc::Handle{*h})->kind);
        ASSERT_NE(l, nullptr);
        EXPECT_DOUBLE_EQ(l->a.x, 9.0);
        EXPECT_DOUBLE_EQ(l->a.y, 19.0);
        EXPECT_DOUBLE_EQ(l->b.x, 8.0);
    }
    json big = data();
    big["scale"] = 1e9;
    EXPECT_FALSE(run(big).contains("error"));
    // Scale 1 at the origin leaves the geometry exactly as it was.
    json same = data();
    same["scale"] = 1;
    same["at"] = json::array({0, 0});
    const json r = run(same);
    const auto h = doc::Handle::parse_hex(r["handles"][0].get<std::string>());
    EXPECT_EQ(current().entity(doc::Handle{*h})->kind, source_.model.iter().begin()->kind);
}

TEST_F(Import, MergesTablesAndBlocksTheReceivingDrawingWins) {
    // Tables: the receiving drawing keeps its own records, ASCII case
    // ignored, non-ASCII letters compared as they are.
    doc::Document& target = doc::make_mut(session_.current_document()->model);
    target.layers.push_back(doc::Layer::named("ä"));
    add_block(target, "DOOR", 0x5000);
    add_block(target, "*U2", 0x5001);
    source_.layers[0].color = doc::Color::index(1);
    source_.layers.push_back(doc::Layer::named("Walls"));
    source_.layers.push_back(doc::Layer::named("Ä"));
    source_.linetypes.push_back(doc::Linetype{.name = "Dash", .description = "", .pattern = {}});
    source_.linetypes.push_back(doc::Linetype{.name = "DASH", .description = "", .pattern = {}});
    add_block(source_, "Door", 0x20);
    add_block(source_, "*U2", 0x21);
    add_block(source_, "Window", 0x22);
    source_.model.insert(line(0x30, "0", {0, 0, 0}, {1, 1, 0}));
    source_.model.insert(reference(0x31, "Door"));
    source_.model.insert(reference(0x32, "*U2"));
    doc::Dimension dim;
    dim.assoc.push_back(doc::DimAssoc{"defpt", doc::Handle{0x30}, doc::DimSnap{}});
    doc::Entity d;
    d.handle = doc::Handle{0x33};
    d.kind = std::move(dim);
    source_.model.insert(std::move(d));
    source_.model.insert(line(0x34, "Loose", {0, 0, 0}, {1, 0, 0}));

    const json r = run(json{{"data", "eA=="}, {"name", "C:\\plans\\site.dwg"}});
    ASSERT_FALSE(r.contains("error")) << r.dump();
    EXPECT_EQ(r["imported"], 5);
    EXPECT_EQ(r["layers"], 2);  // Walls and Ä
    EXPECT_EQ(r["styles"], 1);  // Dash only
    EXPECT_EQ(r["blocks"], 2);  // *U2 as *U1, and Window; Door is the target's DOOR
    EXPECT_EQ(r["message"], "5 objects imported from site.dwg");

    const doc::Document& now = current();
    EXPECT_EQ(now.layer("0")->color, doc::Layer{}.color);
    EXPECT_NE(now.layer("Loose"), nullptr);
    EXPECT_EQ(now.find_block("Door")->name, "DOOR");
    ASSERT_NE(now.blocks.find("*U1"), now.blocks.end());
    EXPECT_EQ(now.blocks.find("*U2")->second->entities.iter().begin()->handle, doc::Handle{0x5001});

    std::vector<doc::Handle> handles;
    for (const json& h : r["handles"]) handles.push_back(doc::Handle{*doc::Handle::parse_hex(h.get<std::string>())});
    EXPECT_EQ(session_.current_document()->selection, handles);
    EXPECT_EQ(doc::get_if<doc::Insert>(&now.entity(handles[1])->kind)->block, "Door");
    EXPECT_EQ(doc::get_if<doc::Insert>(&now.entity(handles[2])->kind)->block, "*U1");
    EXPECT_TRUE(doc::get_if<doc::Dimension>(&now.entity(handles[3])->kind)->assoc.empty());
}

TEST_F(Import, RepeatedImportsNeverShareAHandle) {
    add_block(source_, "Tag", 0x100);
    for (std::uint64_t h = 0x100; h < 0x140; ++h) source_.model.insert(line(h, "0", {0, 0, 0}, {1, 0, 0}));
    session_.add_entity(doc::Line{{0, 0, 0}, {5, 5, 0}});
    ASSERT_FALSE(run(data()).contains("error"));
    ASSERT_FALSE(run(data()).contains("error"));
    std::set<doc::Handle> seen;
    std::size_t count = 0;
    auto note = [&](const doc::Store& store) {
        for (const doc::Entity& e : store.iter()) {
            seen.insert(e.handle);
            ++count;
        }
    };
    note(current().model);
    for (const auto& [name, block] : current().blocks) note(block->entities);
    EXPECT_EQ(count, seen.size());
    EXPECT_GE(count, 1u + 2u * 0x40u);
}

TEST_F(Import, EmptySourceAndTargetSpace) {
    json r = run(data());
    EXPECT_EQ(r["imported"], 0);
    EXPECT_EQ(r["handles"], json::array());
    EXPECT_EQ(r["message"], "0 objects imported from import.dxf");
    EXPECT_TRUE(session_.current_document()->selection.empty());

    source_.model.insert(line(0x10, "0", {0, 0, 0}, {1, 0, 0}));
    session_.current_document()->current_space = doc::Space::paper("Layout1");
    r = run(data());
    const doc::Handle h{*doc::Handle::parse_hex(r["handles"][0].get<std::string>())};
    EXPECT_EQ(current().space_of(h), doc::Space::paper("Layout1"));
}

TEST_F(Import, NoDocumentAndNoReader) {
    Session empty;
    auto r = import_drawing(empty, data());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "no active document");
    file_hooks::install(file_hooks::FileHooks{
        [](std::span<const std::uint8_t>, std::string_view name) -> std::expected<doc::Document, std::string> {
            return std::unexpected(fmt::format("unsupported file type `{}`", name));
        },
        nullptr, nullptr});
    r = import_drawing(session_, json{{"data", "eA=="}, {"name", "x.abc"}});
    EXPECT_EQ(r.error().message(), "invalid parameters for `import`: unsupported file type `x.abc`");
}

// Through the real reader: a DXF file written by this program comes back
// into another drawing from its path.
TEST(ImportFile, ReadsADxfFileFromAPath) {
    const auto saved = file_hooks::installed();
    file::install_io_file_hooks();
    doc::Document source;
    ASSERT_TRUE(source.add_entity(doc::Space::model(), doc::Common{}, doc::Circle{{3, 4, 0}, 2}).has_value());
    const auto bytes = file_hooks::installed()->save(source, "a.dxf", {});
    ASSERT_TRUE(bytes.has_value());
    const fs::path path = fs::temp_directory_path() / ("plandrix-import-" + std::to_string(::getpid()) + ".dxf");
    ASSERT_TRUE(file::save_document_to_path(path, *bytes).has_value());
    Session session;
    session.new_document(false);
    const std::uint64_t seed = session.current_document()->model->handle_seed;
    auto r = import_drawing(session, json{{"path", path.string()}, {"data", 7}});
    fs::remove(path);
    ASSERT_TRUE(r.has_value()) << r.error().message();
    EXPECT_EQ((*r)["imported"], 1);
    EXPECT_EQ((*r)["handles"][0], doc::Handle{seed}.to_hex());
    if (saved) file_hooks::install(*saved);
}

}  // namespace
}  // namespace plandrix::engine::cmd::exchange
