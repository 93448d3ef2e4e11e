#pragma once

// Which record of a file plays which part, independent of handles: for the
// TABLES, BLOCKS and OBJECTS records of one file, each named record's handle
// to its identity (kind, name), so that kept records can be matched to the
// records of a newly written file.

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dxf/group.hpp"

namespace plandrix::io::dxf_raw {

struct Identity {
    std::string kind;
    std::string name;
    friend bool operator==(const Identity&, const Identity&) = default;
};

using IdentityIndex = std::unordered_map<std::string, Identity>;

// The record's handle key: its first code-5 or code-105 group before the
// extended data; none without one.
std::optional<std::string> record_handle(const dxf::Record& record);

// (name, handle key) of each code-3 entry with the code-350 or code-360
// handle after it.
std::vector<std::pair<std::string, std::string>> dictionary_entries(const dxf::Record& dictionary);

IdentityIndex record_identity_index(const std::vector<dxf::Record>& tables,
                                    const std::vector<dxf::Record>& blocks,
                                    const std::vector<dxf::Record>& objects);

}  // namespace plandrix::io::dxf_raw
