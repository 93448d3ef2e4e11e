#pragma once

// Test helpers shared by the tests of the whole-file writer: writing a
// drawing to its group list and finding records and header variables in it.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "io/dxf_write/document_writer.hpp"
#include "io/dxf_write/entity_test_util.hpp"

namespace plandrix::io::dxf_write::test {

inline Groups write(const doc::Document& d, dxf::DxfVersion v = dxf::DxfVersion::AC1032) {
    auto groups = write_document(d, v, v, v == dxf::DxfVersion::AC1015);
    EXPECT_TRUE(groups.has_value());
    return groups.value_or(Groups{});
}

// The records of a type, each as the groups after its code-0 group.
inline std::vector<Groups> records(const Groups& groups, std::string_view type) {
    std::vector<Groups> out;
    for (dxf::Record& r : dxf::split_records(groups))
        if (r.record_type == type) out.push_back(std::move(r.groups));
    return out;
}

inline std::string text_of(const Groups& record, std::int32_t code) {
    for (const dxf::Group& g : record)
        if (g.code == code) return g.value.to_text();
    return "<none>";
}

// The value groups after `9 $NAME` up to the next code-9 group.
inline Groups header_var(const Groups& header, std::string_view name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i].code != 9 || header[i].value.to_text() != name) continue;
        Groups out;
        for (std::size_t j = i + 1; j < header.size() && header[j].code != 9; ++j) out.push_back(header[j]);
        return out;
    }
    return {};
}

}  // namespace plandrix::io::dxf_write::test
