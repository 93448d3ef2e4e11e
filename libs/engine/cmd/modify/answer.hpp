#pragma once

// The {"handles": [...]} answer of the modify commands: upper-case
// hexadecimal texts, in the order given.

#include <vector>

#include <nlohmann/json.hpp>

#include "doc/handle.hpp"

namespace plandrix::engine::cmd::modify {

inline nlohmann::json handles_answer(const std::vector<doc::Handle>& handles) {
    nlohmann::json list = nlohmann::json::array();
    for (const doc::Handle h : handles) list.push_back(h.to_hex());
    return nlohmann::json{{"handles", std::move(list)}};
}

}  // namespace plandrix::engine::cmd::modify
