#pragma once

// Fixtures shared by the tests of the inquiry queries.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::inquiry {

// An entity with the default common properties on `layer`.
inline doc::Entity object(std::uint64_t h, doc::EntityKind kind, std::string layer = "0") {
    doc::Entity e{doc::Handle{h}, {}, std::move(kind)};
    e.common.layer = std::move(layer);
    return e;
}

// A session with one drawing holding the given model-space entities, and
// the runs of one query command on it.
class InquiryTest : public ::testing::Test {
protected:
    explicit InquiryTest(std::string command) : command_(std::move(command)) {}

    void open(doc::Document d) { session.open_document(std::move(d), "T", std::nullopt); }
    void open(std::vector<doc::Entity> entities) {
        doc::Document d;
        for (doc::Entity& e : entities) d.model.insert(std::move(e));
        open(std::move(d));
    }
    nlohmann::json run(const nlohmann::json& params) {
        auto r = session.run_command_json(command_, params);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
        return r ? *r : nlohmann::json();
    }
    // The error message of a run that must fail.
    std::string failure(const nlohmann::json& params) {
        auto r = session.run_command_json(command_, params);
        EXPECT_FALSE(r.has_value()) << params.dump();
        return r ? std::string() : r.error().message();
    }

    Session session;

private:
    std::string command_;
};

}  // namespace plandrix::engine::inquiry
