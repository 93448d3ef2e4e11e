#pragma once

// A drawing's constraints, user parameters and constraint settings as the
// JSON text kept in the PLANDRIX_CONSTRAINTS dictionary entry.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/parametric.hpp"
#include "io/payload/json.hpp"

namespace plandrix::io::payload {

// The most constraints a payload may hold.
inline constexpr std::size_t kMaxConstraints = 1'000'000;

struct ConstraintsPayload {
    std::vector<doc::Constraint> constraints;
    doc::Parametric parametric;
    friend bool operator==(const ConstraintsPayload&, const ConstraintsPayload&) = default;
};

// True when the record equals a new drawing's (tolerances compared
// exactly).
bool parametric_is_default(const doc::Parametric& parametric);

// {"version":1,"constraints":[…],"parametric":{…}}; none when there are no
// constraints and the parametric record is the default. A tolerance that is
// not finite is written as its default.
std::optional<std::string> constraints_payload_text(const std::vector<doc::Constraint>& constraints,
                                                    const doc::Parametric& parametric);
// Refuses a version other than 1 and more than `kMaxConstraints`.
Read<ConstraintsPayload> constraints_from_json(std::string_view text);

}  // namespace plandrix::io::payload
