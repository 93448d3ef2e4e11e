#pragma once

// The back end that forwards every control method to a running editor over
// its control port, with the editor's private token. The token only ever goes
// to a loopback address: the port serves this machine alone.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "mcp/backend.hpp"

namespace plandrix::mcp {

namespace control_token {
std::filesystem::path token_path(std::uint16_t port);
std::expected<std::string, std::string> read_token(std::uint16_t port);
}  // namespace control_token

class BridgeBackend final : public Backend {
public:
    // Unconnected: the first call connects.
    BridgeBackend(std::string address, bool launch);
    ~BridgeBackend() override;
    BridgeBackend(const BridgeBackend&) = delete;
    BridgeBackend& operator=(const BridgeBackend&) = delete;

    static std::expected<std::unique_ptr<BridgeBackend>, std::string> connect(std::string address);

    std::expected<nlohmann::json, std::string> call(std::string_view method, nlohmann::json params) override;
    bool has_ui() const override { return true; }
    std::string describe() const override { return "connected to Plandrix at " + address_; }

private:
    struct ExchangeError {
        std::string text;
        bool may_have_sent = false;
    };
    std::expected<void, std::string> open_connection();
    void close_connection();
    void stamp_token(nlohmann::json& request);
    std::expected<std::string, ExchangeError> exchange(const std::string& request);
    std::expected<nlohmann::json, std::string> request(std::string_view method, nlohmann::json& request);

    std::string address_;
    bool launch_ = false;
    std::optional<std::string> token_;
    int fd_ = -1;
    std::string buffer_;
    std::uint64_t next_id_ = 1;
};

}  // namespace plandrix::mcp
