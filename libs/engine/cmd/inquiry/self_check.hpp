#pragma once

// The self-check an analysis attaches to its result: what it covered, what
// it skipped and why, the caps it hit and the computed values that lie
// beyond a plausible bound.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/handle.hpp"

namespace plandrix::engine::inquiry {

struct SkipEntry {
    std::uint64_t count = 0;  // saturating
    std::set<std::string> reasons;
};

// Adds saturating at the largest value.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b);

struct SelfCheck {
    std::vector<nlohmann::json> implausible;
    std::uint64_t found = 0;     // raised by the caller, saturating
    std::uint64_t analyzed = 0;  // raised by the caller, saturating
    std::map<std::string, SkipEntry, std::less<>> skipped;
    std::map<std::string, std::uint64_t, std::less<>> caps;

    // Records {bound, field, handle, reason, type, value} when both numbers
    // are finite and value > bound + |bound| × 1e-9.
    void check_bound(doc::Handle handle, std::string_view type, std::string_view field, double value, double bound,
                     std::string_view reason);
    void skip(std::string_view type, std::string_view reason, std::uint64_t n);
    void set_cap(std::string_view name, std::uint64_t value);

    // {type: {count, reason: the distinct reasons in byte order, "; "-joined}}
    nlohmann::json skipped_json() const;
    // {analyzed, caps, found, implausible, schema: 1, skipped}
    nlohmann::json to_json() const;
};

}  // namespace plandrix::engine::inquiry
