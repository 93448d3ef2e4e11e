#pragma once

// Test helpers: groups written as (code, text) pairs, each value made the
// type its code calls for, and records laid out as a section's group list.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dxf/group.hpp"
#include "dxf/group_list.hpp"

namespace plandrix::io::dxf_read::testing {

inline dxf::Group g(std::int32_t code, const std::string& text) {
    switch (dxf::value_type(code)) {
        case dxf::ValueType::Real: return dxf::Group(code, dxf::Value::real(std::stod(text)));
        case dxf::ValueType::Int16:
        case dxf::ValueType::Int32:
        case dxf::ValueType::Int64: return dxf::Group(code, dxf::Value::integer(std::stoll(text)));
        case dxf::ValueType::Bool: return dxf::Group(code, dxf::Value::boolean(text != "0"));
        case dxf::ValueType::Binary: return dxf::Group(code, dxf::Value::binary(text));
        default: return dxf::Group(code, dxf::Value::text(text));
    }
}

inline std::vector<dxf::Group> groups(std::initializer_list<std::pair<std::int32_t, std::string>> list) {
    std::vector<dxf::Group> out;
    for (const auto& [code, text] : list) out.push_back(g(code, text));
    return out;
}

// A section's records: each (type, groups) becomes a code-0 group and its
// groups, held in one compact group list.
struct RecordList {
    std::shared_ptr<dxf::GroupList> list = std::make_shared<dxf::GroupList>();
    std::vector<dxf::RecordSpan> spans;

    RecordList& add(const std::string& type, const std::vector<dxf::Group>& gs = {}) {
        list->push(dxf::Group(0, dxf::Value::text(type)));
        for (const dxf::Group& grp : gs) list->push(grp);
        return *this;
    }
    dxf::GroupSpan span() const { return dxf::GroupSpan(list, 0, list->size()); }
    const std::vector<dxf::RecordSpan>& records() {
        spans = dxf::record_spans(span());
        return spans;
    }
};

}  // namespace plandrix::io::dxf_read::testing
