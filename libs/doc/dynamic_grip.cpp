#include "doc/dynamic_grip.hpp"

#include <array>

#include "doc/json_read.hpp"

namespace plandrix::doc {

namespace {

nlohmann::json pair_json(Vec2 v) {
    return nlohmann::json::array({json_read::real_value(v.x), json_read::real_value(v.y)});
}

}  // namespace

nlohmann::json dynamic_grip_json(const DynamicGrip& grip) {
    static constexpr std::array<const char*, 3> kParts{"base", "end", "at"};
    static constexpr std::array<const char*, 3> kShapes{"linear", "point", "list"};
    nlohmann::json j{{"node", grip.node},
                     {"part", kParts.at(static_cast<std::size_t>(grip.part))},
                     {"shape", kShapes.at(static_cast<std::size_t>(grip.shape))},
                     {"at", pair_json(grip.at)},
                     {"dir", pair_json(grip.dir)},
                     {"property", grip.property}};
    if (!grip.choices.empty()) j["choices"] = grip.choices;
    return j;
}

}  // namespace plandrix::doc
