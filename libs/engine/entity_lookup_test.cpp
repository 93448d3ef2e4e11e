#include "engine/entity_lookup.hpp"

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "doc/entity_kinds.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace plandrix::engine {
namespace {

using doc::Vec2;

// A drawing with a Line on layer "Walls" in model space and a Circle that
// lives only in block "B".
class EntityLookup : public ::testing::Test {
protected:
    void SetUp() override {
        session.new_document(false);
        doc::Document& d = doc::make_mut(entry().model);
        doc::Common walls;
        walls.layer = "Walls";
        line = *d.add_entity(doc::Space::model(), walls, doc::Line{{1, 2, 0}, {3, 4, 0}});
        doc::Block block = doc::Block::named("B");
        in_block = doc::Handle{0x9000};
        block.entities.insert(doc::Entity{in_block, doc::Common{}, doc::Circle{{0, 0, 0}, 2.0}});
        d.insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    }
    DocumentEntry& entry() { return *session.current_document(); }
    doc::Document& document() { return doc::make_mut(entry().model); }

    Session session;
    doc::Handle line;
    doc::Handle in_block;
    const doc::Handle missing{0xABCDE};
};

TEST_F(EntityLookup, CloneSearchesModelSpaceThenBlocks) {
    auto copy = entity_clone(session, line);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->handle, line);
    EXPECT_EQ(copy->common.layer, "Walls");

    auto from_block = entity_clone(session, in_block);
    ASSERT_TRUE(from_block);
    EXPECT_TRUE(std::holds_alternative<doc::Circle>(from_block->kind));
    EXPECT_EQ(entity_kind_by_handle(session, in_block), (doc::EntityKind{doc::Circle{{0, 0, 0}, 2.0}}));

    EXPECT_EQ(entity_clone(session, missing).error().message(), "no such object");
    EXPECT_FALSE(entity_kind_by_handle(session, missing));

    Session empty;
    EXPECT_EQ(entity_clone(empty, line).error(), CommandError::no_document());
    EXPECT_FALSE(entity_kind_by_handle(empty, line));
    EXPECT_FALSE(entity_locked(empty, line));
}

TEST_F(EntityLookup, LineByHandle) {
    auto ends = line_by_handle(session, line);
    ASSERT_TRUE(ends);
    EXPECT_EQ(ends->first, (Vec2{1, 2}));
    EXPECT_EQ(ends->second, (Vec2{3, 4}));
    EXPECT_EQ(line_by_handle(session, in_block).error().message(), "Select a line.");
    EXPECT_EQ(line_by_handle(session, missing).error().message(), "no such object");
}

TEST_F(EntityLookup, LockedByLayerOrOutsideTheReferenceEdit) {
    EXPECT_FALSE(entity_locked(session, line));
    EXPECT_FALSE(entity_locked(session, missing));

    // The layer table spells the name differently; its flag still applies.
    document().layers.back().name = "WALLS";
    document().layers.back().locked = true;
    EXPECT_TRUE(entity_locked(session, line));
    document().layers.back().locked = false;

    document().refedit = doc::RefEditState{};
    EXPECT_TRUE(entity_locked(session, line));  // an empty working set locks everything
    EXPECT_TRUE(entity_locked(session, missing));
    document().refedit->working_set = {std::nullopt, line};
    EXPECT_FALSE(entity_locked(session, line));
    EXPECT_TRUE(entity_locked(session, in_block));
}

TEST_F(EntityLookup, PickTolerance) {
    entry().views.model.height = 100.0;
    session.viewport_height = 500.0;
    session.settings.pickbox = 3.0;
    EXPECT_NEAR(pick_tolerance(session), 0.9, 1e-12);
    session.settings.pickbox = 0.0;
    const double at_zero = pick_tolerance(session);
    session.settings.pickbox = 1.0;
    EXPECT_EQ(at_zero, pick_tolerance(session));
    session.viewport_height = 0.0;  // a canvas never counts as under one pixel
    EXPECT_NEAR(pick_tolerance(session), 150.0, 1e-9);

    Session empty;
    empty.viewport_height = 10.0;
    empty.settings.pickbox = 1.0;
    EXPECT_NEAR(pick_tolerance(empty), 1.5, 1e-12);
    EXPECT_FALSE(pick_at(empty, 0, 0));
}

TEST_F(EntityLookup, PickNearPrefersTheObjectBeingDelivered) {
    const Vec2 far{1e6, 1e6};
    session.pending_pick = line;
    session.pending_pick_point = far;
    EXPECT_EQ(session.pick_near(doc::Space::model(), far, 0.1).value(), std::optional<doc::Handle>(line));
    EXPECT_EQ(pick_at(session, far.x, far.y), std::optional<doc::Handle>(line));
    // Not in the asked space, or no longer in the drawing: nothing.
    EXPECT_EQ(session.pick_near(doc::Space::paper("Layout1"), far, 0.1).value(), std::nullopt);
    // A point one bit away is an ordinary pick, and nothing lies out there.
    EXPECT_EQ(session.pick_near(doc::Space::model(), Vec2{std::nextafter(far.x, 0.0), far.y}, 0.1).value(),
              std::nullopt);
    document().remove_entity(line);
    EXPECT_EQ(session.pick_near(doc::Space::model(), far, 0.1).value(), std::nullopt);

    Session empty;
    EXPECT_EQ(empty.pick_near(doc::Space::model(), far, 0.1).error(), CommandError::no_document());
}

TEST(PointFilterLabel, LettersInOrder) {
    EXPECT_EQ(point_filter_label(true, true, false), ".XY");
    EXPECT_EQ(point_filter_label(true, false, true), ".XZ");
    EXPECT_EQ(point_filter_label(false, false, true), ".Z");
    EXPECT_EQ(point_filter_label(false, false, false), ".");
}

TEST(IsAngleText, TypedAnglesAsDirections) {
    const double pi = std::numbers::pi;
    struct Case {
        units::AngleSettings settings;
        const char* text;
        std::optional<double> radians;
    };
    const Case cases[] = {
        {{0, 0.0, false}, "90", pi / 2},      {{0, 0.0, true}, "90", -pi / 2},
        {{0, pi / 2, false}, "90", pi},       {{3, pi / 2, true}, "<<90", pi / 2},
        {{0, 0.0, false}, "<<n", std::nullopt}, {{0, 0.0, false}, "<<<n", pi / 2},
        {{0, 0.0, false}, " 45 ", pi / 4},    {{0, 0.0, false}, "", std::nullopt},
        // A compass direction or bearing names a direction already: neither
        // ANGBASE nor ANGDIR turns it.
        {{0, pi / 2, true}, "n", pi / 2},     {{0, pi / 4, false}, "N45d0'0\"E", pi / 4},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = is_angle_text(c.settings, c.text);
        ASSERT_EQ(got.has_value(), c.radians.has_value()) << c.text;
        if (got) {
            EXPECT_NEAR(*got, *c.radians, 1e-12) << c.text;
        }
    }
}

}  // namespace
}  // namespace plandrix::engine
