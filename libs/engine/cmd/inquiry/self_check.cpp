#include "engine/cmd/inquiry/self_check.hpp"

#include <cmath>
#include <limits>

namespace plandrix::engine::inquiry {

using nlohmann::json;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

void SelfCheck::check_bound(doc::Handle handle, std::string_view type, std::string_view field, double value,
                            double bound, std::string_view reason) {
    if (!std::isfinite(value) || !std::isfinite(bound)) return;
    if (!(value > bound + std::fabs(bound) * 1e-9)) return;
    implausible.push_back({{"bound", bound},
                           {"field", std::string(field)},
                           {"handle", handle.to_hex()},
                           {"reason", std::string(reason)},
                           {"type", std::string(type)},
                           {"value", value}});
}

void SelfCheck::skip(std::string_view type, std::string_view reason, std::uint64_t n) {
    auto it = skipped.find(type);
    if (it == skipped.end()) it = skipped.emplace(std::string(type), SkipEntry{}).first;
    it->second.count = saturating_add(it->second.count, n);
    it->second.reasons.emplace(reason);
}

void SelfCheck::set_cap(std::string_view name, std::uint64_t value) {
    auto it = caps.find(name);
    if (it == caps.end()) caps.emplace(std::string(name), value);
    else it->second = value;
}

json SelfCheck::skipped_json() const {
    json out = json::object();
    for (const auto& [type, entry] : skipped) {
        std::string reason;
        for (const std::string& r : entry.reasons) {
            if (!reason.empty()) reason += "; ";
            reason += r;
        }
        out[type] = {{"count", entry.count}, {"reason", std::move(reason)}};
    }
    return out;
}

json SelfCheck::to_json() const {
    json cap_object = json::object();
    for (const auto& [name, value] : caps) cap_object[name] = value;
    return {{"analyzed", analyzed},
            {"caps", std::move(cap_object)},
            {"found", found},
            {"implausible", implausible},
            {"schema", 1},
            {"skipped", skipped_json()}};
}

}  // namespace plandrix::engine::inquiry
