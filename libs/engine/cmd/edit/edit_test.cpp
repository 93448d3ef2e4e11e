#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "doc/linetype.hpp"
#include "engine/clipboard.hpp"
#include "engine/cmd/edit/undo.hpp"
#include "engine/file_hooks.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::edit {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

doc::Insert reference(std::string block) {
    doc::Insert insert;
    insert.block = std::move(block);
    return insert;
}

class EditTest : public ::testing::Test {
protected:
    void SetUp() override { first = session.new_document(false); }
    DocumentEntry& doc() { return *session.current_document(); }
    std::size_t count() { return doc().model->model.len(); }
    json run(std::string_view name, json params = json::object()) {
        auto r = session.run_command_json(name, params);
        EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    std::string refusal(std::string_view name, json params = json::object()) {
        auto r = session.run_command_json(name, params);
        return r ? "" : r.error().message();
    }
    doc::Handle line(double x0, double y0, double x1, double y1) {
        const json r = run("line", {{"points", {{x0, y0}, {x1, y1}}}});
        return doc::Handle{*doc::Handle::parse_hex(r.at("handles").at(0).get<std::string>())};
    }
    Session session;
    std::size_t first = 0;
};

// --- Undo and redo ---------------------------------------------------------------

TEST_F(EditTest, UndoAndRedoStepThroughTheRecordedCommands) {
    const doc::Handle a = line(0, 0, 1, 0);
    session.set_selection({a});
    const auto model_after_first = doc().model;
    const std::uint64_t identity = doc().identity;
    run("circle", {{"center", {5, 5}}, {"radius", 1}});
    session.set_selection({});

    EXPECT_EQ(run("undo"), (json{{"undone", {"Circle"}}, {"message", "Circle"}}));
    EXPECT_EQ(doc().model, model_after_first);     // the very drawing of before
    EXPECT_THAT(doc().selection, ElementsAre(a));  // and its selection
    EXPECT_EQ(doc().identity, identity);
    EXPECT_EQ(run("u"), (json{{"undone", {"Line"}}, {"message", "Line"}}));
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(run("undo"), (json{{"message", "Everything has been undone"}}));

    EXPECT_EQ(run("redo"), (json{{"redo", {"Line"}}, {"message", "Line"}}));
    EXPECT_EQ(run("mredo", {{"all", true}}), (json{{"redo", {"Circle"}}, {"message", "Circle"}}));
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(run("redo"), (json{{"redo", json::array()}, {"message", "Nothing to redo"}}));

    // A new command empties the redo list.
    run("undo");
    line(2, 2, 3, 3);
    EXPECT_EQ(run("redo").at("message"), "Nothing to redo");
}

TEST_F(EditTest, UndoNeverCrossesIntoAnotherDocument) {
    line(0, 0, 1, 0);
    const std::size_t second = session.new_document(false);
    line(0, 0, 2, 0);
    line(0, 0, 3, 0);
    run("undo", {{"count", 5}});
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(run("undo").at("message"), "Everything has been undone");
    session.current = first;
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(doc().undo.steps.size(), 1u);
    session.current = second;
    EXPECT_EQ(run("mredo", {{"all", true}}).at("redo"), json({"Line", "Line"}));
}

TEST_F(EditTest, UndoCountsAndModes) {
    for (int i = 0; i < 5; ++i) line(i, 0, i, 1);
    struct Case {
        json params;
        std::size_t undone;
    };
    for (const Case& c : std::vector<Case>{{{{"count", 0}}, 1}, {{{"count", -2}}, 1}, {{{"count", 1.5}}, 1},
                                           {{{"count", 2}}, 2}}) {
        SCOPED_TRACE(c.params.dump());
        const std::size_t before = count();
        run("undo", c.params);
        EXPECT_EQ(before - count(), c.undone);
        run("mredo", {{"all", true}});
    }
    EXPECT_EQ(refusal("undo", {{"mode", 3}}),
              "invalid parameters for `undo`: mode: count, mark, back, begin, end, auto or control");
    EXPECT_EQ(refusal("undo", {{"mode", "auto"}}), "invalid parameters for `undo`: `on` (true/false) is required for mode auto");
    EXPECT_EQ(run("undo", {{"mode", "auto"}, {"on", "Yes"}}).at("message"), "UNDO Auto on");
    EXPECT_EQ(run("undo", {{"mode", "control"}, {"control", "layer"}, {"on", "maybe"}}).at("message"),
              "UNDO Control Layer set");
    EXPECT_EQ(run("undo", {{"mode", "GROUP"}}).at("message"), "Group begun");
    line(9, 9, 10, 10);
    line(9, 9, 11, 11);
    EXPECT_EQ(run("undo", {{"mode", "end"}}).at("message"), "Group ended");
    EXPECT_EQ(run("undo").at("message"), "Group");
    EXPECT_EQ(count(), 5u);
}

TEST_F(EditTest, MarksAndBack) {
    for (int i = 0; i < 3; ++i) line(i, 0, i, 1);
    run("undo", {{"mode", "mark"}});
    for (int i = 0; i < 2; ++i) line(i, 5, i, 6);
    const json back = run("undo", {{"mode", "back"}});
    EXPECT_EQ(back.at("undone"), json({"Line", "Line"}));
    EXPECT_EQ(back.at("marks"), 0);
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(run("undo", {{"mode", "back"}, {"confirm", false}}).at("message"), "Nothing undone");
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(run("undo", {{"mode", "back"}}).at("message"), "Line, Line, Line");
    EXPECT_EQ(count(), 0u);
}

TEST_F(EditTest, UndoControl) {
    line(0, 0, 1, 1);
    line(0, 0, 2, 2);
    run("undo", {{"mode", "control"}, {"control", "one"}});
    EXPECT_EQ(doc().undo.steps.size(), 1u);
    EXPECT_EQ(refusal("undo", {{"mode", "mark"}}), "UNDO Mark needs UNDO Control All.");
    run("undo", {{"mode", "control"}, {"control", "none"}});
    EXPECT_EQ(refusal("undo"), "Undo is turned off (UNDO Control None); UNDO Control All turns it on.");
    ASSERT_TRUE(session.start_command("undo"));
    EXPECT_EQ(session.prompt()->line_text(), "Enter an UNDO control option or [All/None/One/Combine/Layer] <All>:");
    ASSERT_TRUE(session.submit_line("a"));
    EXPECT_EQ(doc().undo.control, UndoControl::All);
}

TEST_F(EditTest, InteractiveUndoAndMredo) {
    for (int i = 0; i < 3; ++i) line(i, 0, i, 1);
    ASSERT_TRUE(session.submit_line("undo"));
    ASSERT_TRUE(session.submit_line("2"));
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(session.history_lines.back(), "Line, Line");
    ASSERT_TRUE(session.submit_line("mredo"));
    for (const char* bad : {"0", "-1", "abc"}) {
        ASSERT_TRUE(session.submit_line(bad));
        EXPECT_EQ(session.history_lines.back(), "Requires a positive integer.") << bad;
    }
    ASSERT_TRUE(session.submit_line("l"));
    EXPECT_EQ(count(), 2u);
    EXPECT_FALSE(session.active);
}

// --- Selection commands ------------------------------------------------------------

TEST_F(EditTest, SelectForms) {
    const doc::Handle a = line(0, 0, 1, 1);
    const doc::Handle b = line(5, 5, 6, 6);
    EXPECT_EQ(run("select", {{"window", {{10, 10}, {0, 0}}}}).at("selected"), 2);
    EXPECT_EQ(run("select", {{"clear", true}, {"window", {{0, 0}, {1, 1}}}}), (json{{"selected", 0}}));
    EXPECT_EQ(refusal("select", {{"window", {{0, 0}}}}), "invalid parameters for `select`: window needs 2 corners");
    EXPECT_EQ(run("select", {{"window", "x"}, {"handles", {a.to_hex(), a.to_hex(), b.to_hex()}}}).at("selected"), 2);
    session.set_selection({a});
    EXPECT_EQ(run("select", {{"add", true}, {"handles", {b.to_hex()}}}).at("handles"), json({a.to_hex(), b.to_hex()}));
    EXPECT_EQ(run("select", {{"at", {5.5, 5.6}}, {"aperture", 0.5}}).at("handles"), json({b.to_hex()}));
    EXPECT_EQ(run("select", {{"fence", {{0.5, 2}, {0.5, -2}}}}).at("handles"), json({a.to_hex()}));
    EXPECT_EQ(run("selectall"), (json{{"selected", 2}}));
    EXPECT_EQ(run("erase.selection"), (json{{"erased", 2}}));
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(doc().undo.steps.back().label, "Clear");
}

// --- Clipboard across two drawings ----------------------------------------------------

TEST_F(EditTest, CopyInOneDrawingPasteInAnother) {
    const doc::Handle a = line(0, 0, 10, 0);
    const doc::Handle b = line(5, 5, 5, 20);
    EXPECT_EQ(run("copyclip", {{"handles", {a.to_hex(), b.to_hex(), a.to_hex()}}}), (json{{"copied", 2}}));
    EXPECT_EQ(session.clipboard.base_point, (doc::Vec2{0, 0}));
    EXPECT_EQ(session.clipboard.serial, 1u);
    EXPECT_EQ(refusal("pasteorig"),
              "command `pasteorig` is not available right now: the clipboard holds objects from this drawing; Paste "
              "to Original Coordinates pastes into another drawing");

    session.new_document(false);
    const json pasted = run("pasteclip", {{"at", {100, 100}}});
    ASSERT_EQ(pasted.at("handles").size(), 2u);
    std::vector<doc::Line> lines;
    for (const doc::Entity& e : doc().model->model.iter()) lines.push_back(doc::get<doc::Line>(e.kind));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].a.xy(), (doc::Vec2{100, 100}));
    EXPECT_EQ(lines[1].b.xy(), (doc::Vec2{105, 120}));
    EXPECT_EQ(doc().selection.size(), 2u);
    EXPECT_EQ(doc().undo.steps.back().label, "Paste");

    const json again = run("pasteorig");
    EXPECT_NE(again.at("handles"), pasted.at("handles"));
    EXPECT_EQ(session.clipboard.serial, 1u);  // pasting leaves the clipboard as it was

    // Undo of a paste restores the drawing only.
    run("undo");
    run("undo");
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(session.clipboard.objects.size(), 2u);
}

TEST_F(EditTest, CutSkipsLockedLayersAndEmptyCopiesEmptyTheClipboard) {
    doc::Layer locked_layer;
    locked_layer.name = "Locked";
    locked_layer.locked = true;
    doc::make_mut(doc().model).layers.push_back(locked_layer);
    const doc::Handle free = line(0, 0, 1, 0);
    doc::Common locked;
    locked.layer = "Locked";
    const doc::Handle l1 = *doc::make_mut(doc().model).add_entity(doc::Space::model(), locked, doc::Line{});
    const doc::Handle l2 = *doc::make_mut(doc().model).add_entity(doc::Space::model(), locked, doc::Line{});
    EXPECT_EQ(run("cutclip", {{"handles", {l1.to_hex()}}}),
              (json{{"cut", 0}, {"message", "1 object was on a locked layer. Nothing was cut."}}));
    EXPECT_EQ(session.clipboard.source, ClipboardSource::Empty);
    EXPECT_EQ(run("cutclip", {{"handles", {free.to_hex(), l1.to_hex(), l2.to_hex()}}}),
              (json{{"cut", 1}, {"message", "2 objects were on a locked layer."}}));
    EXPECT_EQ(count(), 2u);

    session.set_selection({});
    EXPECT_EQ(run("copyclip"), (json{{"copied", 0}}));
    EXPECT_EQ(refusal("pasteclip"), "command `pasteclip` is not available right now: the clipboard is empty");
}

TEST_F(EditTest, PasteAsBlockNamesTheBlockAfterTheHandleSeed) {
    const doc::Handle a = line(1, 1, 2, 2);
    run("copybase", {{"base", {1, 1}}, {"handles", {a.to_hex()}}});
    EXPECT_EQ(refusal("copybase"), "invalid parameters for `copybase`: `base` ([x, y]) is required");
    const std::uint64_t seed = doc().model->handle_seed;
    doc::make_mut(doc().model).insert_block(doc::make_shared_record<doc::Block>(
        doc::Block::named(fmt::format("A$C{:08X}", static_cast<std::uint32_t>(seed)))));
    const json placed = run("pasteblock", {{"at", {10, 10}}});
    EXPECT_EQ(placed.at("block"), fmt::format("A$C{:08X}", static_cast<std::uint32_t>(seed + 1)));
    const doc::Shared<doc::Block> block = doc().model->find_block(placed.at("block").get<std::string>());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->base.xy(), (doc::Vec2{1, 1}));
    EXPECT_EQ(block->entities.len(), 1u);
    EXPECT_THAT(doc().selection, ElementsAre(doc::Handle{*doc::Handle::parse_hex(placed.at("handle").get<std::string>())}));
}

TEST_F(EditTest, PastedReferencesFollowTheirBlocks) {
    // The source: a named block and an anonymous one, each referenced once.
    doc::Document& source = doc::make_mut(doc().model);
    for (const char* name : {"Bolt", "*U1"}) {
        doc::Block block = doc::Block::named(name);
        block.entities.insert(doc::Entity{doc::Handle{0x9000}, {}, doc::Line{{0, 0, 0}, {1, 0, 0}}});
        source.insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    }
    const doc::Handle bolt = *source.add_entity(doc::Space::model(), {}, reference("Bolt"));
    const doc::Handle anon = *source.add_entity(doc::Space::model(), {}, reference("*U1"));
    run("copyclip", {{"handles", {bolt.to_hex(), anon.to_hex()}}});

    // The target has its own BOLT and the anonymous numbers 1 and 2 taken.
    session.new_document(false);
    doc::Document& target = doc::make_mut(doc().model);
    for (const char* name : {"BOLT", "*U1", "*U2"}) {
        target.insert_block(doc::make_shared_record<doc::Block>(doc::Block::named(name)));
    }
    run("pasteclip");
    std::vector<std::string> names;
    for (const doc::Entity& e : doc().model->model.iter()) names.push_back(doc::get<doc::Insert>(e.kind).block);
    EXPECT_THAT(names, ElementsAre("Bolt", "*U3"));
    EXPECT_EQ(doc().model->find_block("BOLT")->entities.len(), 0u);  // the target's own block serves
    EXPECT_EQ(doc().model->find_block("*U3")->entities.len(), 1u);
}

TEST_F(EditTest, ClipboardTextGoesThroughTheFileHooks) {
    const doc::Handle a = line(2, 3, 4, 5);
    run("copyclip", {{"handles", {a.to_hex()}}});
    if (!file_hooks::installed()) {  // other tests of this program may have installed them already
        EXPECT_FALSE(session.clipboard_text());
        EXPECT_FALSE(session.load_clipboard_text("0\nSECTION\n"));
    }

    file_hooks::FileHooks hooks;
    doc::Document written;
    hooks.save = [&](const doc::Document& d, std::string_view name,
                     const file_hooks::SaveRequest&) -> std::expected<std::string, std::string> {
        EXPECT_EQ(name, "clipboard.dxf");
        written = d;
        return std::string("0\nSECTION\n");
    };
    hooks.open = [&](std::span<const std::uint8_t>, std::string_view) -> std::expected<doc::Document, std::string> {
        return written;
    };
    file_hooks::install(hooks);
    const std::optional<std::string> text = session.clipboard_text();
    ASSERT_TRUE(text);
    const doc::HeaderValue* insbase = written.header.get("INSBASE");
    ASSERT_NE(insbase, nullptr);
    EXPECT_EQ(std::get<doc::HeaderValue::Point>(insbase->value).value, (doc::Vec3{2, 3, 0}));
    EXPECT_EQ(written.model.len(), 1u);

    EXPECT_FALSE(session.load_clipboard_text("999\ncomment\n0\nSECTION\n"));
    EXPECT_TRUE(session.load_clipboard_text(" 0 \r\n SECTION\r\n"));
    EXPECT_EQ(session.clipboard.source, ClipboardSource::External);
    EXPECT_EQ(session.clipboard.base_point, (doc::Vec2{2, 3}));
    EXPECT_EQ(session.clipboard.serial, 2u);
    EXPECT_FALSE(guard_paste_original(session));  // external content pastes anywhere
    file_hooks::install({});
}

TEST(ClipboardDefinitions, OnlyWhatTheObjectsUse) {
    doc::Document source;
    for (const char* name : {"Walls", "Unused"}) {
        doc::Layer layer;
        layer.name = name;
        layer.linetype = std::string(name) == "Walls" ? "DASHED" : "HIDDEN";
        source.layers.push_back(layer);
    }
    for (doc::Linetype& lt : doc::builtin_linetypes()) source.linetypes.push_back(std::move(lt));
    doc::TextStyle fancy;
    fancy.name = "Fancy";
    source.text_styles.push_back(fancy);
    doc::Block nested = doc::Block::named("Nested");
    doc::Text label;
    label.style = "FANCY";
    nested.entities.insert(doc::Entity{doc::Handle{0x900}, {}, label});
    doc::Block outer = doc::Block::named("Outer");
    outer.entities.insert(doc::Entity{doc::Handle{0x901}, {}, reference("Nested")});
    source.insert_block(doc::make_shared_record<doc::Block>(std::move(nested)));
    source.insert_block(doc::make_shared_record<doc::Block>(std::move(outer)));
    source.insert_block(doc::make_shared_record<doc::Block>(doc::Block::named("Spare")));

    doc::Common walls;
    walls.layer = "walls";
    const std::vector<doc::Entity> objects = {doc::Entity{doc::Handle{0x10}, walls, reference("Outer")}};
    const doc::Document defs = clipboard_definitions(source, objects);
    std::vector<std::string> names;
    for (const auto& l : defs.layers) names.push_back(l.name);
    EXPECT_THAT(names, ElementsAre("0", "Walls"));  // "0" holds the objects inside the blocks
    names.clear();
    for (const auto& l : defs.linetypes) names.push_back(l.name);
    EXPECT_THAT(names, ElementsAre("ByLayer", "Continuous", "DASHED"));
    names.clear();
    for (const auto& t : defs.text_styles) names.push_back(t.name);
    EXPECT_THAT(names, ElementsAre("Fancy"));
    names.clear();
    for (const auto& [name, block] : defs.blocks) names.push_back(name);
    EXPECT_THAT(names, ElementsAre("Nested", "Outer"));
}

}  // namespace
}  // namespace plandrix::engine::cmd::edit
