#include "engine/model_services.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/cow.hpp"

namespace plandrix::engine {
namespace {

using ::testing::ElementsAre;
using nlohmann::json;

doc::Entity on(std::uint64_t h, std::string layer, std::string linetype = "ByLayer") {
    doc::Entity e{doc::Handle{h}, {}, doc::Line{{0, 0, 0}, {1, 0, 0}}};
    e.common.layer = std::move(layer);
    e.common.linetype = std::move(linetype);
    return e;
}

doc::Store& block(doc::Document& d, const std::string& name) {
    if (!d.blocks.contains(name)) d.insert_block(doc::make_shared_record<doc::Block>(doc::Block::named(name)));
    return doc::make_mut(d.blocks.find(name)->second).entities;
}

TEST(LinetypeReferences, EveryObjectAndDimensionOverrides) {
    doc::Document d;
    d.model.insert(on(1, "0", "ByBlock"));
    d.layouts[0].entities.insert(on(2, "0", "SHEETONLY"));
    block(d, "B").insert(on(3, "0", "DASHED"));
    doc::Dimension dim;
    dim.overrides = {{"dimLinetype", "HIDDEN"}, {"extLinetype1", "CENTER"}, {"extLinetype2", 7}};
    d.model.insert(doc::Entity{doc::Handle{4}, {}, dim});
    EXPECT_THAT(entity_linetype_names(d), ElementsAre("ByBlock", "ByLayer", "SHEETONLY", "DASHED"));
    EXPECT_THAT(dimension_linetype_names(d), ElementsAre("HIDDEN", "CENTER"));
    EXPECT_TRUE(dimension_linetype_names(doc::Document{}).empty());
}

TEST(LayerMerge, MovesMatchesInEverySpaceButExternalReferences) {
    doc::Document d;
    d.model.insert(on(1, "a"));
    d.model.insert(on(2, "A"));
    d.model.insert(on(3, "C"));
    d.model.insert(on(4, "Ab"));
    d.layouts[0].entities.insert(on(5, "B"));
    block(d, "Kept").insert(on(6, "x"));
    block(d, "Inner").insert(on(7, "b"));
    block(d, "Xref").insert(on(8, "a"));
    doc::make_mut(d.blocks.find("Xref")->second).xref_path = "other.dwg";
    const doc::Document before = d;

    EXPECT_EQ(merge_layer_entities(d, {"a", "b"}, "C"), 4u);
    EXPECT_EQ(d.model.get(doc::Handle{2})->get()->common.layer, "C");
    EXPECT_EQ(d.model.get(doc::Handle{4})->get()->common.layer, "Ab");
    EXPECT_EQ(d.layouts[0].entities.get(doc::Handle{5})->get()->common.layer, "C");
    EXPECT_EQ(d.blocks.at("Inner")->entities.get(doc::Handle{7})->get()->common.layer, "C");
    EXPECT_EQ(d.blocks.at("Xref")->entities.get(doc::Handle{8})->get()->common.layer, "a");
    // Untouched definitions are still the shared records; the snapshot keeps its layers.
    EXPECT_EQ(d.blocks.at("Kept"), before.blocks.at("Kept"));
    EXPECT_EQ(before.model.get(doc::Handle{2})->get()->common.layer, "A");
}

TEST(ParallelToAny, Tolerance) {
    const doc::Vec2 dirs[] = {{2, 0}, {-1, 0}, {1, 1e-10}};
    for (const doc::Vec2& d : dirs) EXPECT_TRUE(parallel_to_any(std::span(&d, 1), {0, 0}, {5, 0}));
    const doc::Vec2 off[] = {{1, 1e-6}};
    EXPECT_FALSE(parallel_to_any(off, {0, 0}, {5, 0}));
    EXPECT_TRUE(parallel_to_any(off, {1, 1}, {1, 1}));
    EXPECT_FALSE(parallel_to_any({}, {1, 1}, {1, 1}));
}

TEST(GripActionNames, Reader) {
    EXPECT_EQ(grip_action_from_json("toArc"), GripAction::ToArc);
    EXPECT_EQ(grip_action_from_json(json{{"toArc", nullptr}}), GripAction::ToArc);
    EXPECT_EQ(grip_action_from_json("ToArc").error(),
              "unknown variant `ToArc`, expected one of `addVertex`, `removeVertex`, `toArc`, `toLine`, "
              "`lengthen`, `radius`");
    EXPECT_EQ(grip_action_from_json(3).error(), "invalid type: integer `3`, expected string or map");
    EXPECT_FALSE(grip_action_from_json(json{{"toArc", 1}}).has_value());
    EXPECT_FALSE(grip_action_from_json(json::object()).has_value());
    EXPECT_FALSE(grip_action_from_json(json{{"toArc", nullptr}, {"toLine", nullptr}}).has_value());
}

}  // namespace
}  // namespace plandrix::engine
