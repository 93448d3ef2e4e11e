#include "io/dxf_read/record_filters.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace plandrix::io::dxf_read {
namespace {

TEST(RecordFilters, PrunesTrivialViewportConfigurations) {
    auto config = [](std::string name, std::vector<double> twists) {
        doc::VportConfig c{std::move(name), {}};
        for (double t : twists) {
            doc::ViewportTile tile;
            tile.twist = t;
            c.tiles.push_back(tile);
        }
        return c;
    };
    std::vector<doc::VportConfig> configs{
        config("*ACTIVE", {0.0}), config("*Active", {0.5}), config("*active", {0.0, 0.0}),
        config("Split", {}), config("*Activex", {0.0}),
        config("*Active", {std::numeric_limits<double>::quiet_NaN()})};
    prune_viewport_configs(configs);
    std::vector<std::string> kept;
    for (const auto& c : configs) kept.push_back(c.name + "/" + std::to_string(c.tiles.size()));
    EXPECT_EQ(kept, (std::vector<std::string>{"*Active/1", "*active/2", "*Activex/1", "*Active/1"}));
}

TEST(RecordFilters, RemovesObjectsByHandleKeepingOrder) {
    std::vector<doc::dxf_raw::RawRecord> records;
    for (std::uint64_t h : {0x1A, 0x10, 0x2B, 0x11}) records.push_back({"XRECORD", {}, doc::Handle{h}});
    remove_objects_by_handle(records, {doc::Handle{0x1A}, doc::Handle{0x2B}});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].handle.value, 0x10u);
    EXPECT_EQ(records[1].handle.value, 0x11u);
}

}  // namespace
}  // namespace plandrix::io::dxf_read
