#include "io/dxf_raw/identity.hpp"

#include <gtest/gtest.h>

namespace plandrix::io::dxf_raw {
namespace {

dxf::Group T(std::int32_t code, const char* text) { return {code, dxf::Value::text(text)}; }

TEST(RecordIdentity, IndexesTablesBlocksAndTheNamedObjectDictionary) {
    const std::vector<dxf::Record> tables{
        {"TABLE", {T(2, "LAYER"), T(5, "2")}},
        {"LAYER", {T(5, "0010"), T(2, " walls ")}},
        {"LAYER", {T(5, "11"), T(2, "WALLS")}},
        {"LAYER", {T(5, "10"), T(2, "Other")}},
        {"VPORT", {T(5, "12")}},
    };
    const std::vector<dxf::Record> blocks{
        {"BLOCK", {T(5, "20"), T(2, "*Model_Space")}},
        {"LINE", {T(5, "21")}},
        {"ENDBLK", {T(5, "22")}},
    };
    const std::vector<dxf::Record> objects{
        {"DICTIONARY", {T(5, "c"), T(3, "ACAD_GROUP"), T(350, "d"), T(3, "ACAD_LAYOUT"), T(350, "E")}},
        {"DICTIONARY", {T(5, "D"), T(3, "Doors"), T(350, "f0")}},
        {"DICTIONARY", {T(5, "E"), T(3, "Layout1"), T(350, "F1")}},
    };
    const IdentityIndex index = record_identity_index(tables, blocks, objects);
    const std::vector<std::pair<std::string, Identity>> want{
        {"2", {"TABLE", "LAYER"}},        {"10", {"LAYER", "WALLS"}},      {"11", {"LAYER", "WALLS"}},
        {"20", {"BLOCK", "*MODEL_SPACE"}}, {"22", {"ENDBLK", "*MODEL_SPACE"}}, {"C", {"NOD", ""}},
        {"D", {"NOD", "ACAD_GROUP"}},     {"E", {"NOD", "ACAD_LAYOUT"}},   {"F0", {"NOD/ACAD_GROUP", "DOORS"}},
        {"F1", {"NOD/ACAD_LAYOUT", "LAYOUT1"}},
    };
    EXPECT_EQ(index.size(), want.size());
    for (const auto& [key, identity] : want) {
        ASSERT_TRUE(index.contains(key)) << key;
        EXPECT_EQ(index.at(key), identity) << key;
    }
    const IdentityIndex no_nod = record_identity_index({}, {}, {{"XRECORD", {T(5, "1")}}});
    EXPECT_TRUE(no_nod.empty());
}

}  // namespace
}  // namespace plandrix::io::dxf_raw
