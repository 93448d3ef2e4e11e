#pragma once

// A session with one new drawing and helpers to place objects and run the
// modify commands over JSON.

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::modify {

class ModifyTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }

    const doc::Document& model() { return *session.current_document()->model; }
    doc::Document& writable() { return doc::make_mut(session.current_document()->model); }

    doc::Handle add(doc::EntityKind kind) { return *session.add_entity(std::move(kind)); }
    doc::Handle line(double x1, double y1, double x2, double y2) {
        return add(doc::Line{{x1, y1, 0.0}, {x2, y2, 0.0}});
    }
    const doc::Entity& entity(doc::Handle h) { return *find_anywhere(model(), h); }
    bool exists(doc::Handle h) { return find_anywhere(model(), h) != nullptr; }
    template <class T>
    const T& kind(doc::Handle h) {
        return doc::get<T>(entity(h).kind);
    }
    void lock_layer(std::string_view name) {
        for (doc::Layer& l : writable().layers) {
            if (l.name == name) l.locked = true;
        }
    }
    std::expected<nlohmann::json, CommandError> run(std::string_view name, nlohmann::json params) {
        return session.run_command_json(name, params);
    }
    static std::string hex(doc::Handle h) { return h.to_hex(); }

    Session session;
};

}  // namespace plandrix::engine::cmd::modify
