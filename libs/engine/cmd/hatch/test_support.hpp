#pragma once

// A drawing in a session for the hatch tests, with shorthands for adding
// objects and setting header variables.

#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::hatch::testing {

class HatchDrawing : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }

    DocumentEntry& entry() { return *session.current_document(); }
    const doc::Document& model() { return *entry().model; }
    doc::Document& drawing() { return doc::make_mut(entry().model); }
    void set(std::string_view name, doc::HeaderValue value) { drawing().header.set(name, std::move(value)); }

    doc::Handle add(doc::EntityKind kind) {
        auto h = session.add_entity(std::move(kind));
        EXPECT_TRUE(h.has_value()) << h.error().message();
        return h.value_or(doc::Handle{});
    }
    static doc::Line line(double x1, double y1, double x2, double y2) { return doc::Line{{x1, y1, 0}, {x2, y2, 0}}; }
    // A closed light polyline through the corners.
    static doc::LwPolyline polygon(std::vector<doc::Vec2> corners) {
        doc::LwPolyline pl;
        for (const doc::Vec2& p : corners) pl.vertices.push_back(doc::PolyVertex{p, 0.0, 0.0, 0.0});
        pl.closed = true;
        return pl;
    }
    static doc::LwPolyline square(double x, double y, double side) {
        return polygon({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
    }
    // Four separate lines around the rectangle, the first corner left open by
    // `gap` along the bottom side.
    std::vector<doc::Handle> rectangle_of_lines(double x1, double y1, double x2, double y2, double gap = 0.0) {
        return {add(line(x1 + gap, y1, x2, y1)), add(line(x2, y1, x2, y2)), add(line(x2, y2, x1, y2)),
                add(line(x1, y2, x1, y1))};
    }
    static doc::Circle circle(double x, double y, double r) { return doc::Circle{{x, y, 0}, r}; }

    // Puts the object on a layer, made with the given state when missing.
    void on_layer(doc::Handle h, std::string_view name, bool on = true, bool frozen = false) {
        doc::Document& d = drawing();
        if (d.ensure_layer(name)) {
            d.layers.back().on = on;
            d.layers.back().frozen = frozen;
        }
        (void)d.update_entity(h, [&](doc::Entity& e) { e.common.layer = std::string(name); });
    }

    Session session;
};

}  // namespace plandrix::engine::cmd::hatch::testing
