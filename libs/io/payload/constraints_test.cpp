#include "io/payload/constraints.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace plandrix::io::payload {
namespace {

using doc::ConstraintType;

const std::string kDefaultSettings =
    R"("settings":{"infer":false,"distanceTolerance":0.05,"angleTolerance":1.0,"autoTypes":["Coincident",)"
    R"("Collinear","Parallel","Perpendicular","Horizontal","Vertical","Tangent","Concentric","Equal"],)"
    R"("barsVisible":true,"barExceptions":[],"dimsVisible":true,"dimExceptions":[],"barTransparency":50})";

TEST(ConstraintsPayload, WrittenOnlyWhenSomethingDiffersFromANewDrawing) {
    doc::Parametric p;
    EXPECT_FALSE(constraints_payload_text({}, p));
    for (auto change : std::initializer_list<void (*)(doc::Parametric&)>{
             [](doc::Parametric& x) { x.settings.bar_transparency = 49; },
             [](doc::Parametric& x) { x.parameters.push_back({"d1", "10", ""}); },
             [](doc::Parametric& x) { x.settings.distance_tolerance = std::nextafter(0.05, 1.0); },
             [](doc::Parametric& x) { std::swap(x.settings.auto_types[0], x.settings.auto_types[1]); },
         }) {
        doc::Parametric changed;
        change(changed);
        const auto text = constraints_payload_text({}, changed);
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->starts_with(R"({"version":1,"constraints":[],"parametric":)")) << *text;
    }
}

TEST(ConstraintsPayload, ExactTextAndItsRoundTrip) {
    std::vector<doc::Constraint> cs{
        {7, {ConstraintType::Distance, doc::DistanceOrientation::Horizontal},
         {{0x2A, {doc::Sub::Kind::Start, 0}}, {0x2B, {doc::Sub::Kind::Vertex, 3}}}, "d1", "2*w"},
        {8, {ConstraintType::Horizontal}, {}, "", ""},
        {9, {ConstraintType::Fix}, {{0x2C, {}}}, "", ""},
    };
    const std::string text = *constraints_payload_text(cs, {});
    EXPECT_EQ(text, R"({"version":1,"constraints":[)"
                    R"({"id":7,"kind":{"distance":"horizontal"},"refs":[{"handle":42,"sub":{"kind":"start"}},)"
                    R"({"handle":43,"sub":{"kind":"vertex","index":3}}],"name":"d1","expr":"2*w"},)"
                    R"({"id":8,"kind":"horizontal","refs":[],"name":"","expr":""},)"
                    R"({"id":9,"kind":"fix","refs":[{"handle":44,"sub":{"kind":"whole"}}],"name":"","expr":""}],)"
                    R"("parametric":{"parameters":[],)" +
                        kDefaultSettings + "}}");
    const auto back = constraints_from_json(text);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back->constraints, cs);
    EXPECT_EQ(back->parametric, doc::Parametric{});
}

TEST(ConstraintsPayload, ReadingSkipsUnknownKeysAndFillsDefaults) {
    const auto p = constraints_from_json(
        R"({"x":1,"version":1,"constraints":[{"refs":[{"handle":5,"q":0},{"sub":{"index":null,"kind":"end","z":1},)"
        R"("handle":6}],"kind":{"distance":{"aligned":null}},"id":1,"extra":[]}],)"
        R"("parametric":{"y":0,"parameters":[{"name":"a","expr":"1","w":2}],"settings":{"barsVisible":false,"v":9}}})");
    ASSERT_TRUE(p) << p.error().message;
    ASSERT_EQ(p->constraints.size(), 1u);
    const doc::Constraint& c = p->constraints[0];
    EXPECT_EQ(c.kind, (doc::ConstraintKind{ConstraintType::Distance, doc::DistanceOrientation::Aligned}));
    EXPECT_EQ(c.refs[0].sub, doc::Sub{});
    EXPECT_EQ(c.refs[1].sub.kind, doc::Sub::Kind::End);
    EXPECT_TRUE(c.name.empty() && c.expr.empty());
    doc::ParametricSettings want;
    want.bars_visible = false;
    EXPECT_EQ(p->parametric.settings, want);
    EXPECT_EQ(p->parametric.parameters, (std::vector<doc::Parameter>{{"a", "1", ""}}));
    EXPECT_TRUE(constraints_from_json(R"({"version":1})"));
}

TEST(ConstraintsPayload, AnyFaultRefusesTheWholeText) {
    const auto with = [](std::string constraint) {
        return R"({"version":1,"constraints":[)" + constraint + "]}";
    };
    for (const std::string& text : {
             std::string(R"({"version":2})"),
             std::string(R"({"version":0})"),
             std::string(R"({"constraints":[]})"),
             with(R"({"id":1,"kind":"fix","refs":[{"handle":1,"sub":{"kind":"vertex"}}]})"),
             with(R"({"id":1,"kind":"fix","refs":[{"handle":1,"sub":{"kind":"start","index":3}}]})"),
             with(R"({"id":1,"kind":"distance","refs":[]})"),
             with(R"({"id":1,"kind":{"distance":"diagonal"},"refs":[]})"),
             with(R"({"id":1,"kind":{"fix":1},"refs":[]})"),
             with(R"({"id":1,"kind":"Fix","refs":[]})"),
             with(R"({"id":4294967296,"kind":"fix","refs":[]})"),
             with(R"({"id":1,"kind":"fix","refs":[{"handle":"2A"}]})"),
             with(R"({"id":1,"kind":"fix","refs":[{"handle":1.0}]})"),
             with(R"({"id":1,"kind":"fix"})"),
             with(R"({"id":1,"id":2,"kind":"fix","refs":[]})"),
             std::string(R"({"version":1,"parametric":{"settings":{"barTransparency":256}}})"),
             std::string(R"({"version":1,"parametric":{"settings":{"distanceTolerance":null}}})"),
             std::string(R"({"version":1,"parametric":{"parameters":[{"name":"a"}]}})"),
         })
        EXPECT_FALSE(constraints_from_json(text)) << text;
}

TEST(ConstraintsPayload, ConstraintCountLimit) {
    const auto text = [](std::size_t n) {
        std::string s = R"({"version":1,"constraints":[)";
        for (std::size_t i = 0; i < n; ++i) s += i ? R"(,[0,"fix",[]])" : R"([0,"fix",[]])";
        return s + "]}";
    };
    EXPECT_TRUE(constraints_from_json(text(kMaxConstraints)));
    EXPECT_FALSE(constraints_from_json(text(kMaxConstraints + 1)));
}

}  // namespace
}  // namespace plandrix::io::payload
