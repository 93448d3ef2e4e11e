#include "mcp/tools.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::mcp {
namespace {

using nlohmann::json;

// Records the one call a tool makes and answers with a canned reply.
class FakeBackend final : public Backend {
public:
    std::expected<json, std::string> reply = json::object();
    std::string method;
    json params;
    int calls = 0;

    std::expected<json, std::string> call(std::string_view m, json p) override {
        ++calls;
        method = std::string(m);
        params = std::move(p);
        return reply;
    }
    bool has_ui() const override { return false; }
    std::string describe() const override { return "fake"; }
};

json schema_of(const char* tool, const char* param) {
    const json catalog = tools::definitions(true);
    for (const json& t : catalog["tools"])
        if (t["name"] == tool) return t["inputSchema"]["properties"][param];
    return nullptr;
}

TEST(ToolCatalog, HeadlessListsTwelveAndBridgedFifteenWithTheSameFirstTwelve) {
    const json headless = tools::definitions(false)["tools"];
    const json bridged = tools::definitions(true)["tools"];
    ASSERT_EQ(headless.size(), 12u);
    ASSERT_EQ(bridged.size(), 15u);
    EXPECT_EQ(headless.back()["name"], "cancel");
    EXPECT_EQ(bridged[12]["name"], "screenshot");
    EXPECT_EQ(bridged[14]["name"], "ui_click");
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(headless[i], bridged[i]);
    EXPECT_EQ(bridged[14]["inputSchema"]["required"], json({"x", "y"}));
    EXPECT_EQ(headless[11]["inputSchema"], json({{"properties", json::object()}, {"type", "object"}}));
}

TEST(ToolCatalog, SchemaTestTable) {
    const json width = schema_of("render", "width");
    const json limit = schema_of("query_entities", "limit");
    const json any_limit = schema_of("inspect_drawing", "limit");
    const json window = schema_of("render", "window");
    const json object = schema_of("execute", "params");
    struct Case {
        json value;
        json schema;
        bool fits;
    };
    const Case cases[] = {
        {16, width, true},
        {16.0, width, true},
        {15, width, false},
        {16.5, width, false},
        {"16", width, false},
        {0, limit, true},
        {-1, limit, false},
        {-3, any_limit, true},
        {2.5, any_limit, false},
        {json::parse("[[0,0],[10,5]]"), window, true},
        {json::array(), window, false},
        {json::parse("[[0,0]]"), window, false},
        {json::parse("[[0,0],[1,1],[2,2]]"), window, false},
        {json::parse("[[0,0,0],[1,1]]"), window, false},
        {json::parse("[[0,\"5\"],[1,1]]"), window, false},
        {json::parse("{\"a\":1}"), object, true},
        {json::array(), object, false},
        {"x", json::object(), true},
        {"x", json({{"type", "null"}}), true},
        {"x", json(5), true},
    };
    for (const Case& c : cases) EXPECT_EQ(tools::matches_schema(c.value, c.schema), c.fits) << c.value << " vs " << c.schema;
}

TEST(ToolCall, RefusalsNeverReachTheBackend) {
    FakeBackend backend;
    struct Case {
        const char* tool;
        json arguments;
        std::string message;
    };
    const Case cases[] = {
        {"nope", nullptr, "unknown tool `nope`"},
        {"Render", nullptr, "unknown tool `Render`"},
        {"render", json::array(), "`arguments` of `render` must be an object"},
        {"command_line", json::object(), "`command_line` needs `text`"},
        {"command_line", json({{"text", nullptr}}), "`command_line` needs `text`"},
        {"command_line", json({{"text", 5}}), "`text` of `command_line` must match {\"type\":\"string\"}"},
        {"render", json({{"width", 8}}), "`width` of `render` must match {\"minimum\":16,\"type\":\"integer\"}"},
    };
    for (const Case& c : cases) {
        auto result = tools::call(backend, c.tool, c.arguments);
        ASSERT_FALSE(result) << c.tool;
        EXPECT_EQ(result.error(), c.message);
    }
    EXPECT_EQ(backend.calls, 0);
}

TEST(ToolCall, ToolsBecomeTheirControlMethods) {
    FakeBackend backend;
    struct Case {
        const char* tool;
        json arguments;
        const char* method;
        json params;
    };
    const Case cases[] = {
        {"cancel", nullptr, "cmdline.key", json({{"key", "escape"}})},
        {"execute", json({{"command", "line"}}), "engine.execute", json({{"command", "line"}, {"params", json::object()}})},
        {"execute", json({{"command", "line"}, {"params", nullptr}}), "engine.execute",
         json({{"command", "line"}, {"params", nullptr}})},
        {"query_entities", json({{"limit", 10}, {"foo", 1}}), "engine.execute",
         json({{"command", "entities"}, {"params", {{"foo", 1}, {"limit", 10}}}})},
        {"ui_inspect", json({{"x", 1}}), "ui.inspect", json::object()},
        {"render", json({{"width", 16.0}}), "ui.render", json({{"width", 16.0}})},
        {"new_drawing", json::object(), "engine.execute", json({{"command", "new"}, {"params", json::object()}})},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tools::call(backend, c.tool, c.arguments)) << c.tool;
        EXPECT_EQ(backend.method, c.method) << c.tool;
        EXPECT_EQ(backend.params, c.params) << c.tool;
    }
}

TEST(ToolCall, ResultsAreWrappedByShape) {
    FakeBackend backend;
    backend.reply = json({{"b", 1}, {"a", json::array({true})}});
    auto text = tools::call(backend, "inspect_drawing", nullptr);
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->contains("isError"));
    EXPECT_EQ((*text)["content"][0]["text"], "{\n  \"a\": [\n    true\n  ],\n  \"b\": 1\n}");

    backend.reply = std::unexpected(std::string("no such layer"));
    auto failed = tools::call(backend, "render", nullptr);
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, json({{"content", {{{"text", "no such layer"}, {"type", "text"}}}}, {"isError", true}}));

    backend.reply = json({{"pngBase64", "AAA"}, {"width", 16}, {"height", 16}, {"truncated", false}});
    auto image = tools::call(backend, "render", nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(*image, json({{"content", {{{"data", "AAA"}, {"mimeType", "image/png"}, {"type", "image"}}}}}));
}

TEST(ToolCall, ListCommandsFiltersOnIdLabelAndAliases) {
    FakeBackend backend;
    backend.reply = json::parse(R"([
        {"id":"line","label":"Line","aliases":["l"]},
        {"id":"circle","label":"Circle","aliases":["c"],"menu":["lin"]},
        {"id":"x","label":"Outline","aliases":[]},
        {"id":"y","label":"Y","aliases":["PLIN"]},
        5])");
    auto filtered = tools::call(backend, "list_commands", json({{"filter", "LIN"}}));
    ASSERT_TRUE(filtered);
    const json kept = json::parse((*filtered)["content"][0]["text"].get<std::string>());
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0]["id"], "line");
    EXPECT_EQ(kept[1]["id"], "x");
    EXPECT_EQ(kept[2]["id"], "y");
    auto all = tools::call(backend, "list_commands", json({{"filter", ""}}));
    EXPECT_EQ(json::parse((*all)["content"][0]["text"].get<std::string>()).size(), 4u);
}

}  // namespace
}  // namespace plandrix::mcp
