#include "engine/cmd/inquiry/query.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/cmd/inquiry/test_support.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::inquiry {
namespace {

using doc::Entity;
using doc::Handle;
using nlohmann::json;

doc::Document with(std::vector<Entity> entities) {
    doc::Document d;
    for (Entity& e : entities) d.model.insert(std::move(e));
    return d;
}

class QueryTest : public InquiryTest {
protected:
    QueryTest() : InquiryTest("entities") {}
    std::vector<std::string> handles(const json& result) {
        std::vector<std::string> out;
        for (const json& e : result["entities"]) out.push_back(e["handle"]);
        return out;
    }
};

TEST_F(QueryTest, ParameterErrorsNameTheFirstWrongParameter) {
    open(doc::Document());
    const struct {
        json params;
        const char* message;
    } cases[] = {
        {{{"type", 5}, {"limit", -1}}, "`type` must be a string"},
        {{{"layer", true}}, "`layer` must be a string"},
        {{{"window", json::array({json::array({0, 0}), json::array({1, 1}), json::array({2, 2})})}},
         "`window` must be two corner points [[x0, y0], [x1, y1]]"},
        {{{"window", json::array({0, 0})}}, "`window` must be two corner points [[x0, y0], [x1, y1]]"},
        {{{"window", "0,0"}}, "`window` must be two corner points [[x0, y0], [x1, y1]]"},
        {{{"crossing", "yes"}}, "`crossing` must be true or false"},
        {{{"selected", 1}}, "`selected` must be true or false"},
        {{{"limit", 5.0}}, "`limit` must be a whole number, 0 or more"},
        {{{"limit", -3}}, "`limit` must be a whole number, 0 or more"},
        {{{"offset", "2"}}, "`offset` must be a whole number, 0 or more"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure(c.params), std::string("invalid parameters for `entities`: ") + c.message);
    }
}

TEST_F(QueryTest, PagesCountAndSummaries) {
    std::vector<Entity> lines;
    for (std::uint64_t i = 0; i < 1200; ++i) lines.push_back(object(0x100 + i, doc::Line{{0, 0, 0}, {1, 0, 0}}));
    lines.push_back(object(0x1F, doc::Insert{}));
    open(with(std::move(lines)));

    json r = run(json::object());
    EXPECT_EQ(r["count"], 1201);
    EXPECT_EQ(r["returned"], 500);
    EXPECT_EQ(r["offset"], 0);
    EXPECT_EQ(r["entities"][0]["handle"], "100");
    EXPECT_EQ(r["entities"][0].dump(),
              R"({"color":"ByLayer","geometry":{"a":{"x":0.0,"y":0.0,"z":0.0},"b":{"x":1.0,"y":0.0,"z":0.0},)"
              R"("type":"line"},"handle":"100","layer":"0","transparency":"ByLayer","type":"Line"})");

    EXPECT_EQ(run({{"offset", 1190}})["returned"], 11);
    r = run({{"offset", 5000}, {"window", nullptr}, {"type", nullptr}});
    EXPECT_EQ(r["returned"], 0);
    EXPECT_EQ(r["count"], 1201);
    EXPECT_EQ(run({{"limit", 0}})["count"], 1201);

    r = run({{"type", "Block Reference"}});
    ASSERT_EQ(r["count"], 1);
    EXPECT_EQ(r["entities"][0]["handle"], "1F");
    EXPECT_EQ(r["entities"][0]["type"], "Block Reference");
    EXPECT_EQ(r["entities"][0]["geometry"]["type"], "insert");
}

TEST_F(QueryTest, TypeLayerSelectionAndSpace) {
    doc::Document d = with({object(1, doc::Line{}, "WALLS"), object(2, doc::LwPolyline{}, "Walls"),
                            object(3, doc::Polyline3d{}, "\xC3\x84rea"), object(4, doc::PolyfaceMesh{}),
                            object(5, doc::Unknown{"ACAD_PROXY_ENTITY", {}})});
    d.layouts[0].entities.insert(object(9, doc::Circle{{0, 0, 0}, 1}));
    open(std::move(d));

    const struct {
        json params;
        std::vector<std::string> handles;
    } cases[] = {
        {{{"type", "LINE"}}, {"1"}},
        {{{"type", "line"}}, {"1"}},
        {{{"type", "lines"}}, {}},
        {{{"type", "polyline"}}, {"2", "3", "4"}},
        {{{"type", "lwpolyline"}}, {"2"}},
        {{{"type", "proxy"}}, {"5"}},
        {{{"type", "acad_proxy_entity"}}, {"5"}},
        {{{"layer", "walls"}}, {"1", "2"}},
        {{{"layer", "\xC3\xA4rea"}}, {}},  // non-ASCII letters must match exactly
        {{{"layer", "\xC3\x84rea"}}, {"3"}},
        {{{"selected", true}}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(handles(run(c.params)), c.handles) << c.params.dump();

    session.current_document()->selection = {Handle{4}, Handle{2}, Handle{9}};
    EXPECT_EQ(handles(run({{"selected", true}})), (std::vector<std::string>{"2", "4"}));

    session.current_document()->current_space = doc::Space::paper("Layout1");
    EXPECT_EQ(handles(run(json::object())), (std::vector<std::string>{"9"}));
    session.current_document()->current_space = doc::Space::paper("Gone");
    EXPECT_EQ(run(json::object()).dump(), R"({"count":0,"entities":[],"returned":0})");
}

TEST_F(QueryTest, WindowAndCrossing) {
    doc::Text text;
    text.insert = {300, 0, 0};
    text.height = 10;
    text.value = "WIDE TEXT";
    doc::Solid solid;
    solid.corners = {doc::Vec3{100, 0, 0}, doc::Vec3{200, 0, 0}, doc::Vec3{100, 100, 0}, doc::Vec3{200, 100, 0}};
    open(with({object(1, doc::Line{{-10, 5, 0}, {20, 5, 0}}), object(2, doc::Line{{2, 2, 0}, {3, 3, 0}}),
               object(3, doc::XLine{{{5, -100, 0}, {0, 1, 0}}}), object(4, doc::Circle{{50, 50, 0}, 40}),
               object(5, text), object(6, solid)}));

    const json window = json::array({json::array({10, 0}), json::array({0, 10})});
    EXPECT_EQ(handles(run({{"window", window}})), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(handles(run({{"window", json::array({json::array({0, 10}), json::array({10, 0})})}})),
              (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(handles(run({{"window", window}, {"crossing", false}})), (std::vector<std::string>{"2"}));
    // A window inside the circle's box but clear of the circle misses it;
    // inside a solid it matches.
    EXPECT_EQ(handles(run({{"window", json::array({json::array({15, 15}), json::array({16, 16})})}})),
              std::vector<std::string>{});
    EXPECT_EQ(handles(run({{"window", json::array({json::array({140, 40}), json::array({160, 60})})}})),
              (std::vector<std::string>{"6"}));
    // A window wholly inside the box of a long text matches it.
    EXPECT_EQ(handles(run({{"window", json::array({json::array({302, 2}), json::array({303, 3})})}})),
              (std::vector<std::string>{"5"}));
}

TEST(WindowTolerance, FromTheRectangle) {
    EXPECT_DOUBLE_EQ(window_tolerance(WindowRect::from_corners({0, 0}, {10, 10})), 0.01);
    EXPECT_DOUBLE_EQ(window_tolerance(WindowRect{0, 0, 0, 0}), 1e-9 / 2000);
    EXPECT_DOUBLE_EQ(window_tolerance(WindowRect{1, 0, 0, 1}), 5e-13);
}

TEST(SimilarEntity, ModeBitsAndVisibility) {
    doc::Document d;
    d.layers.push_back(doc::Layer::named("Walls"));
    d.layers.push_back(doc::Layer::named("Frozen"));
    d.layers.back().frozen = true;
    const Entity ref_line = object(1, doc::Line{}, "Walls");
    doc::Insert door;
    door.block = "DOOR";
    doc::Insert door2;
    door2.block = "door";
    Entity scaled = object(5, doc::Line{}, "Walls");
    scaled.common.ltscale = 1.0000000005;
    Entity far_scaled = scaled;
    far_scaled.common.ltscale = 1.00001;
    const Entity* refs[] = {&ref_line};
    const Entity* door_refs[] = {nullptr};
    const Entity door_ref = object(7, door);
    door_refs[0] = &door_ref;

    EXPECT_TRUE(is_similar_entity(d, refs, 2, object(2, doc::Line{}, "WALLS")));
    EXPECT_FALSE(is_similar_entity(d, refs, 2, object(3, doc::Arc{}, "WALLS")));
    EXPECT_FALSE(is_similar_entity(d, refs, 0, object(4, doc::Line{}, "Frozen")));
    EXPECT_TRUE(is_similar_entity(d, refs, 8, scaled));
    EXPECT_FALSE(is_similar_entity(d, refs, 8, far_scaled));
    EXPECT_TRUE(is_similar_entity(d, door_refs, 128, object(8, door2)));
    EXPECT_FALSE(is_similar_entity(d, {}, 0, object(9, doc::Line{})));
}

}  // namespace
}  // namespace plandrix::engine::inquiry
