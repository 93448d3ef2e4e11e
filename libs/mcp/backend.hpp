#pragma once

// What the model-context server runs its tools on: a control method name and
// its JSON parameters in, a JSON reply or an error text out.

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace plandrix::mcp {

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::expected<nlohmann::json, std::string> call(std::string_view method, nlohmann::json params) = 0;
    // Whether the back end drives a program with a window.
    virtual bool has_ui() const = 0;
    // One line naming the back end, for the initialize instructions.
    virtual std::string describe() const = 0;
};

}  // namespace plandrix::mcp
