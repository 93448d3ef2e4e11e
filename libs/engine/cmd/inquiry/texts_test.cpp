#include "engine/cmd/inquiry/texts.hpp"

#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/cmd/inquiry/test_support.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::inquiry {
namespace {

using doc::Entity;
using doc::Handle;
using nlohmann::json;

doc::Text text_at(std::string value, double x, double y) {
    doc::Text t;
    t.value = std::move(value);
    t.insert = {x, y, 0};
    t.height = 2.5;
    return t;
}

doc::Attrib attrib(std::string tag, std::string value, bool invisible) {
    doc::Attrib a;
    a.tag = std::move(tag);
    a.text = text_at(std::move(value), 1, 1);
    a.invisible = invisible;
    return a;
}

class TextsTest : public InquiryTest {
protected:
    TextsTest() : InquiryTest("texts") {}
    std::vector<std::string> texts(const json& r) {
        std::vector<std::string> out;
        for (const json& t : r["texts"]) out.push_back(t["text"]);
        return out;
    }
};

TEST_F(TextsTest, SourcesFiltersAndItems) {
    doc::Insert ref;
    ref.attribs = {attrib("NAME", "Kitchen", false), attrib("COST", "12", true), attrib("NUMBER", "7", false)};
    doc::MLeader bare;
    doc::MLeader with_text;
    with_text.text = doc::MText{};
    with_text.text->contents = "Note";
    doc::Text rotated = text_at("Up", 10, 10);
    rotated.rotation = std::numbers::pi / 2;
    doc::AttDef def;
    def.text = text_at("DEF", 0, 0);
    open({object(1, text_at("   ", 0, 0)), object(2, text_at("  Room 12 ", 0, 0), "Walls"),
          object(3, text_at("BATHROOM", 10.001, 5)), object(4, ref, "Doors"), object(5, bare), object(6, with_text),
          object(7, rotated), object(8, def)});

    json r = run(json::object());
    EXPECT_EQ(texts(r), (std::vector<std::string>{"Room 12", "BATHROOM", "Kitchen", "7", "Note", "Up"}));
    EXPECT_EQ(r["texts"][2].dump(),
              R"({"at":[1.0,1.0],"handle":"4","height":2.5,"layer":"Doors","rotation":0.0,"style":"Standard",)"
              R"("tag":"NAME","text":"Kitchen","type":"Attribute"})");
    EXPECT_EQ(r["texts"][4]["type"], "MLeader");
    EXPECT_EQ(r["texts"][5]["rotation"], 90.0);

    EXPECT_EQ(texts(run({{"contains", "ROOM"}})), (std::vector<std::string>{"Room 12", "BATHROOM"}));
    EXPECT_EQ(texts(run({{"contains", ""}})).size(), 6u);
    EXPECT_EQ(texts(run({{"layer", "WALLS"}})), (std::vector<std::string>{"Room 12"}));
    EXPECT_EQ(texts(run({{"window", json::array({json::array({0, 0}), json::array({10, 10})})}})),
              (std::vector<std::string>{"Room 12", "Kitchen", "7", "Note", "Up"}));
}

TEST_F(TextsTest, MultilineTextIsReadWithoutItsFormatting) {
    doc::MText m;
    m.contents = "{\\fArial|b1;Kitchen}\\PArea";
    open({object(1, m)});
    EXPECT_EQ(texts(run(json::object())), (std::vector<std::string>{"Kitchen\nArea"}));
}

TEST_F(TextsTest, UnicodeCaseAndPaging) {
    std::vector<Entity> many;
    for (std::uint64_t i = 0; i < 250; ++i) many.push_back(object(0x100 + i, text_at("T", 0, 0)));
    many.push_back(object(9, text_at("\xC3\x84RGER", 0, 0), "\xC3\x84rea"));  // ÄRGER on Ärea
    open(std::move(many));
    json r = run(json::object());
    EXPECT_EQ(r["count"], 251);
    EXPECT_EQ(r["returned"], 200);
    EXPECT_EQ(texts(run({{"contains", "\xC3\xA4rg"}})), (std::vector<std::string>{"\xC3\x84RGER"}));
    EXPECT_EQ(run({{"layer", "\xC3\xA4rea"}})["count"], 1);
}

TEST_F(TextsTest, ParameterErrors) {
    open(std::vector<Entity>{});
    const struct {
        json params;
        const char* message;
    } cases[] = {
        {{{"contains", 1}, {"layer", 2}}, "`contains` must be a string"},
        {{{"layer", 2}}, "`layer` must be a string"},
        {{{"window", json::array({1})}}, "`window` must be two corner points [[x0, y0], [x1, y1]]"},
        {{{"limit", 2.0}}, "`limit` must be a whole number, 0 or more"},
        {{{"offset", -1}}, "`offset` must be a whole number, 0 or more"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure(c.params), std::string("invalid parameters for `texts`: ") + c.message);
    }
    session.current_document()->current_space = doc::Space::paper("Gone");
    EXPECT_EQ(run({{"offset", 3}}).dump(), R"({"count":0,"offset":3,"returned":0,"texts":[]})");
}

}  // namespace
}  // namespace plandrix::engine::inquiry
