#include "engine/cmd/modify/textedit.hpp"

#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;

class TextEditTest : public ModifyTest {
protected:
    doc::Handle text_at(double x, double y, std::string value) {
        doc::Text t;
        t.insert = {x, y, 0};
        t.height = 1;
        t.value = std::move(value);
        return add(t);
    }
    void input(Input in) { last = session.handle_input(std::move(in)); }
    std::string prompt() { return session.prompt() ? session.prompt()->message : std::string("(none)"); }
    std::expected<void, CommandError> last;
};

TEST_F(TextEditTest, JsonEditsTheFirstObjectByKind) {
    const doc::Handle t = text_at(0, 0, "old");
    const doc::Handle other = text_at(0, 5, "keep");
    auto r = run("textedit", {{"handles", {hex(t), hex(other)}}, {"text", "a\nb"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"handle", hex(t)}}));
    EXPECT_EQ(kind<doc::Text>(t).value, "a\nb");  // a single-line text keeps the line feed
    EXPECT_EQ(kind<doc::Text>(other).value, "keep");

    doc::MText mt;
    mt.contents = "one\\Ptwo";
    const doc::Handle m = add(mt);
    EXPECT_EQ(textedit::current_text(entity(m).kind), "one\ntwo");
    ASSERT_TRUE(run("textedit", {{"handle", hex(m)}, {"text", "one\r\ntwo"}}));
    EXPECT_EQ(kind<doc::MText>(m).contents, "one\r\\Ptwo");

    doc::Dimension d;
    d.block = "*D1";
    const doc::Handle dim = add(d);
    EXPECT_EQ(textedit::current_text(entity(dim).kind), "<>");
    ASSERT_TRUE(run("textedit", {{"handle", hex(dim)}, {"text", ""}}));
    EXPECT_EQ(kind<doc::Dimension>(dim).text, "");
    EXPECT_FALSE(kind<doc::Dimension>(dim).block);
    ASSERT_TRUE(run("textedit", {{"handle", hex(dim)}, {"text", "<> mm"}}));
    EXPECT_EQ(kind<doc::Dimension>(dim).text, "<> mm");
    ASSERT_TRUE(run("textedit", {{"handle", hex(dim)}, {"text", "<>"}}));
    EXPECT_EQ(kind<doc::Dimension>(dim).text, "");
}

TEST_F(TextEditTest, JsonRefusals) {
    const doc::Handle t = text_at(0, 0, "old");
    const doc::Handle l = line(0, 0, 1, 1);
    EXPECT_EQ(run("textedit", {{"text", "x"}}).error(), CommandError::invalid_params("textedit", "`handle` is required"));
    EXPECT_EQ(run("textedit", {{"handle", hex(t)}}).error(),
              CommandError::invalid_params("textedit", "`text` is required"));
    EXPECT_TRUE(run("textedit", {{"handle", hex(t)}, {"text", std::string(1'000'000, 'x')}}));
    EXPECT_EQ(run("textedit", {{"handle", hex(t)}, {"text", std::string(1'000'001, 'x')}}).error(),
              CommandError::invalid_params("textedit", "text is too long"));
    EXPECT_EQ(run("textedit", {{"handle", hex(l)}, {"text", "x"}}).error().message(),
              "Select a text, mtext, multileader, attribute definition or dimension.");
    const doc::Handle bare = add(doc::MLeader{});  // a multileader without text
    EXPECT_EQ(run("textedit", {{"handle", hex(bare)}, {"text", "x"}}).error().message(),
              "Select a text, mtext, multileader, attribute definition or dimension.");
    lock_layer("0");
    EXPECT_EQ(run("textedit", {{"handle", hex(t)}, {"text", "x"}}).error().message(),
              "The object is on a locked layer.");
}

TEST_F(TextEditTest, InteractiveEditsAreUndoneOneByOne) {
    const doc::Handle a = text_at(0, 0, "A");
    const doc::Handle b = text_at(0, 10, "B");
    ASSERT_TRUE(session.start_command("ed"));
    EXPECT_EQ(prompt(), "Select an annotation object");
    input(Input::Point{{500, 500}});
    EXPECT_EQ(session.history_lines.back(), "*Invalid selection*");
    input(Input::Point{{0.2, 0.3}});
    EXPECT_EQ(prompt(), "Enter new text");
    EXPECT_EQ(session.prompt()->default_value, "A");
    input(Input::Text{"first"});
    input(Input::Point{{0.2, 10.3}});
    input(Input::Text{"second"});
    EXPECT_EQ(kind<doc::Text>(a).value, "first");
    EXPECT_EQ(kind<doc::Text>(b).value, "second");
    input(Input::Keyword{"Undo"});
    EXPECT_EQ(kind<doc::Text>(b).value, "B");
    input(Input::Keyword{"Undo"});
    EXPECT_EQ(kind<doc::Text>(a).value, "A");
    input(Input::Keyword{"Undo"});
    EXPECT_EQ(session.history_lines.back(), "Everything has been undone");
    input(Input::Keyword{"Mode"});
    input(Input::Point{{0, 0}});
    EXPECT_EQ(session.history_lines.back(), "Enter Single or Multiple.");
    input(Input::Keyword{"Single"});
    input(Input::Point{{0.2, 0.3}});
    input(Input::Enter{});  // Single mode ends even when the text is kept
    EXPECT_FALSE(session.prompt());
    EXPECT_EQ(kind<doc::Text>(a).value, "A");
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
