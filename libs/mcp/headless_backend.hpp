#pragma once

// The back end that runs control methods on an engine session inside this
// process, without a window.

#include <memory>

#include "engine/session.hpp"
#include "mcp/backend.hpp"

namespace plandrix::mcp {

class HeadlessBackend final : public Backend {
public:
    // A new session with one new imperial drawing, current.
    HeadlessBackend();
    std::expected<nlohmann::json, std::string> call(std::string_view method, nlohmann::json params) override;
    bool has_ui() const override { return false; }
    std::string describe() const override { return "headless Plandrix session"; }

    engine::Session& session() { return *session_; }
    nlohmann::json cmdline_state() const;

private:
    std::unique_ptr<engine::Session> session_;
};

struct MethodRow {
    const char* method;
    const char* params;
    const char* description;
};

// The methods the headless back end answers, as control.methods lists them.
extern const MethodRow kHeadlessMethods[12];

nlohmann::json input_kinds_json(const engine::PromptAccept& accept);

}  // namespace plandrix::mcp
