#include "io/payload/layer_states.hpp"

#include <gtest/gtest.h>

#include "io/payload/kept.hpp"

namespace plandrix::io::payload {
namespace {

doc::LayerState walls_state() {
    doc::Layer walls = doc::Layer::named("Walls");
    walls.color = doc::Color::true_color({255, 128, 0});
    walls.lineweight = doc::Lineweight{doc::Lineweight::Mm100{35}};
    walls.transparency = 90;
    walls.frozen = true;
    return {"Plan", {walls, doc::Layer{}}};
}

TEST(LayerStatesPayload, ExactTextAndRoundTrip) {
    const auto text = layer_states_payload({walls_state()});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              R"({"version":1,"states":[{"name":"Plan","layers":[)"
              R"({"name":"Walls","color":{"kind":"true","value":[255,128,0]},"linetype":"Continuous",)"
              R"("lineweight":{"mm100":35},"on":true,"frozen":true,"locked":false,"plot":true,"transparency":90,)"
              R"("description":"","plotStyle":"Normal","vpFreezeNew":false},)"
              R"({"name":"0","color":{"kind":"index","value":7},"linetype":"Continuous","lineweight":"default",)"
              R"("on":true,"frozen":false,"locked":false,"plot":true,"transparency":0,"description":"",)"
              R"("plotStyle":"Normal","vpFreezeNew":false}]}]})");
    EXPECT_EQ(*parse_layer_states(*text), std::vector<doc::LayerState>{walls_state()});
    EXPECT_FALSE(layer_states_payload({}));
}

TEST(LayerStatesPayload, WhatIsAcceptedAndWhatIsRefused) {
    struct Case {
        std::string text;
        std::optional<std::size_t> states;  // none: refused
    };
    const Case cases[] = {
        {R"({"version":1})", 0},
        {R"({"version":1,"states":[]})", 0},
        {R"({"states":[]})", std::nullopt},
        {R"({"version":2,"states":[]})", std::nullopt},
        {R"({"version":-1})", std::nullopt},
        {R"({"version":1,"states":[{"name":"A"}]})", std::nullopt},
        {R"({"version":1,"states":[{"layers":[]}]})", std::nullopt},
        {R"({"version":1,"states":[{"name":"A","layers":[{"transparency":256}]}]})", std::nullopt},
        {R"({"version":1,"states":[{"name":"A","layers":[{"transparency":-1}]}]})", std::nullopt},
        {R"({"version":1,"states":[{"name":"A","layers":[{"name":"x","name":"y"}]}]})", std::nullopt},
        {R"({"version":1,"states":[{"name":"A","layers":[{"newVpFreeze":true,"transparency":255}]}]})", 1},
        {R"([1])", 0},
        {R"({"version":1,"states":[["Walls",[]]]})", 1},
        {R"({"version":1} trailing)", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = parse_layer_states(c.text);
        EXPECT_EQ(got.has_value(), c.states.has_value()) << c.text;
        if (got && c.states) {
            EXPECT_EQ(got->size(), *c.states) << c.text;
        }
    }
}

TEST(LayerStatesPayload, MissingLayerKeysTakeNewLayerDefaults) {
    const auto states = parse_layer_states(R"({"version":1,"states":[{"name":"S","layers":[{"name":"Only"},{}]}]})");
    ASSERT_TRUE(states);
    EXPECT_EQ((*states)[0].layers[0], doc::Layer::named("Only"));
    EXPECT_EQ((*states)[0].layers[1], doc::Layer{});
}

TEST(LayerStatesPayload, CountLimit) {
    std::string text = R"({"version":1,"states":[)";
    for (int i = 0; i < 100'000; ++i) text += (i ? "," : "") + std::string(R"(["s",[]])");
    EXPECT_TRUE(parse_layer_states(text + "]}"));
    EXPECT_FALSE(parse_layer_states(text + R"(,["s",[]]]})"));
}

TEST(LayerStatesPayload, DroppedTextIsKeptAndWrittenBackWhileNothingChanged) {
    doc::Document d;
    d.layer_states = {walls_state()};
    const std::string newer = R"({"version":2,"states":[{"name":"Future","layers":[]}]})";
    const PayloadOutcome out = read_layer_states(d, newer);
    EXPECT_FALSE(out.applied);
    ASSERT_TRUE(out.warning);
    EXPECT_EQ(d.warnings.back(), *out.warning);
    EXPECT_EQ(d.layer_states, std::vector<doc::LayerState>{walls_state()});  // untouched

    settle_kept(d);
    const auto save_text = [&] {
        return text_for_save(d.kept_payloads, "PLANDRIX_LAYERSTATES", layer_states_payload(d.layer_states));
    };
    EXPECT_EQ(save_text(), newer);
    d.layer_states.push_back(walls_state());
    EXPECT_EQ(save_text(), layer_states_payload(d.layer_states));
    d.layer_states.pop_back();
    EXPECT_EQ(save_text(), newer);  // back as it was read

    EXPECT_TRUE(read_layer_states(d, R"({"version":1})").applied);
    EXPECT_TRUE(d.layer_states.empty());
}

}  // namespace
}  // namespace plandrix::io::payload
