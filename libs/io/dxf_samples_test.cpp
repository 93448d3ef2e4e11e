// Opens every sample drawing written by another program and compares what it
// holds with what that program reads back (expect.json beside the samples).

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "io/open.hpp"

namespace plandrix::io {
namespace {

const std::filesystem::path kSamples = "/work/shared/data/dxf";

std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both light and heavy 2D polylines come in as one kind; count them together.
std::string bucket(std::string_view dxf_type) {
  if (dxf_type == "LWPOLYLINE" || dxf_type == "POLYLINE") return "POLYLINE/LWPOLYLINE";
  return std::string(dxf_type);
}

std::map<std::string, int> counts(const doc::Store& store) {
  std::map<std::string, int> out;
  for (const auto& e : store.iter()) {
    const auto* unknown = doc::get_if<doc::Unknown>(&e.kind);
    const std::string type = unknown ? "unknown " + unknown->dxf_type : std::string(doc::kEntityKinds[e.kind.index()].dxf_type);
    ++out[bucket(type)];
  }
  return out;
}

std::map<std::string, int> expected_counts(const nlohmann::json& j) {
  std::map<std::string, int> out;
  for (const auto& [type, n] : j.items()) out[bucket(type)] += n.get<int>();
  return out;
}

TEST(DxfSamples, EverySampleOpensAndMatches) {
  if (!std::filesystem::exists(kSamples / "expect.json")) GTEST_SKIP() << "no sample drawings on this machine";
  std::ifstream in(kSamples / "expect.json");
  const nlohmann::json expect = nlohmann::json::parse(in);
  for (const auto& [file, want] : expect.items()) {
    SCOPED_TRACE(file);
    const auto bytes = read_file(kSamples / file);
    auto opened = open(bytes, file);
    ASSERT_TRUE(opened) << opened.error().message();
    const doc::Document& d = opened->document;
    EXPECT_EQ(d.header.get_str("ACADVER", ""), want["version"].get<std::string>());
    std::set<std::string> layers;
    for (const auto& l : d.layers) layers.insert(l.name);
    EXPECT_EQ(layers, want["layers"].get<std::set<std::string>>());
    EXPECT_EQ(counts(d.model), expected_counts(want["modelspace"]));
    std::map<std::string, std::map<std::string, int>> layouts;
    for (const auto& l : d.layouts) layouts[l.name] = counts(l.entities);
    std::map<std::string, std::map<std::string, int>> want_layouts;
    for (const auto& [name, c] : want["layouts"].items()) want_layouts[name] = expected_counts(c);
    EXPECT_EQ(layouts, want_layouts);
    std::set<std::string> blocks;
    for (const auto& [name, b] : d.blocks)
      if (!name.starts_with("*")) blocks.insert(name);
    EXPECT_EQ(blocks, want["blocks"].get<std::set<std::string>>());
  }
}

}  // namespace
}  // namespace plandrix::io
