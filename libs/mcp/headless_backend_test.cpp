#include "mcp/headless_backend.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::mcp {
namespace {

using nlohmann::json;

TEST(HeadlessBackend, StartsIdleOnOneImperialDrawing) {
    HeadlessBackend backend;
    ASSERT_EQ(backend.session().documents.size(), 1u);
    EXPECT_EQ(backend.session().documents[0].title, "Drawing1");
    EXPECT_EQ(backend.cmdline_state(), json::parse(R"({"accept":null,"buffer":"","history":[],"historyExpanded":false,
                                                      "keywords":[],"prompt":"Command:","running":null})"));
    EXPECT_EQ(backend.call("ping", nullptr), json("pong"));
    EXPECT_EQ(backend.describe(), "headless Plandrix session");
    EXPECT_FALSE(backend.has_ui());
}

TEST(HeadlessBackend, ParameterErrorsAndUnknownMethods) {
    HeadlessBackend backend;
    struct Case {
        const char* method;
        json params;
        std::string error;
    };
    const Case cases[] = {
        {"engine.execute", json::array(), "missing `command`"},
        {"engine.execute", json({{"command", 5}}), "missing `command`"},
        {"app.open", json::object(), "missing path"},
        {"app.open", json({{"path", 5}}), "missing path"},
        {"ui.screenshot", nullptr, "no UI in headless mode; use render"},
        {"PING", nullptr, "unknown method `PING`; `control.methods` lists them (docs/control-protocol.md)"},
        {"ui.pointer", nullptr, "unknown method `ui.pointer`; `control.methods` lists them (docs/control-protocol.md)"},
        {"command", json({{"command", "nosuch"}}), "unknown command `nosuch`"},
    };
    for (const Case& c : cases) {
        auto reply = backend.call(c.method, c.params);
        ASSERT_FALSE(reply) << c.method << " " << c.params;
        EXPECT_EQ(reply.error(), c.error);
    }
}

TEST(HeadlessBackend, CommandLineKeysAndScripts) {
    HeadlessBackend backend;
    auto started = backend.call("cmdline.input", json({{"text", "line"}}));
    ASSERT_TRUE(started);
    EXPECT_EQ((*started)["running"], "line");
    EXPECT_EQ((*started)["accept"]["point"], true);
    EXPECT_EQ((*started)["output"], json({"Command: LINE"}));

    auto cancelled = backend.call("cmdline.key", json({{"key", "ESC"}}));
    ASSERT_TRUE(cancelled);
    EXPECT_EQ((*cancelled)["running"], nullptr);

    auto refused = backend.call("cmdline.input", json({{"text", "nosuchcommand"}}));
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["error"], "unknown command `nosuchcommand`");
    EXPECT_EQ((*refused)["output"].back(), "unknown command `nosuchcommand`");

    auto failing_script = backend.call("cmdline.script", json({{"text", "; a comment\nnosuchcommand\n"}}));
    ASSERT_FALSE(failing_script);
    EXPECT_EQ(failing_script.error(), "unknown command `nosuchcommand`");

    auto methods = backend.call("control.methods", nullptr);
    ASSERT_TRUE(methods);
    ASSERT_EQ(methods->size(), 12u);
    EXPECT_EQ((*methods)[2], json({{"description", "Press Enter or Escape at the command line."},
                                   {"method", "cmdline.key"},
                                   {"params", "{key: \"enter\"|\"escape\"}"}}));
}

}  // namespace
}  // namespace plandrix::mcp
