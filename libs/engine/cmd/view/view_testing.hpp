#pragma once

// A test fixture for the typed view commands: a fresh imperial drawing
// (limits 0,0 to 12,9) on a 1200 × 800 canvas whose model view starts at
// centre (6, 4.5), height 10, no twist; lines are typed as at the command
// line.

#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine::cmd::view {

class TypedViewTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }
    DocumentEntry& entry() { return *session.current_document(); }
    View view() { return effective_view(entry()); }
    void type(std::string_view line) { ASSERT_TRUE(session.submit_line(line)) << line; }
    std::string prompt() { return session.prompt() ? session.prompt()->message : "(none)"; }
    const std::string& last_line() { return session.history_lines.back(); }
    std::string error(std::string_view name, const nlohmann::json& params) {
        auto r = session.run_command_json(name, params);
        return r ? "(succeeded)" : r.error().message();
    }
    Session session;
};

}  // namespace plandrix::engine::cmd::view
