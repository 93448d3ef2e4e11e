// Keeping and merging back the DXF content the model does not hold: the
// capture of a file with 300,000 OBJECTS records (target ≤ 0.5 s), and the
// merge into a written list of 5,000,000 groups that carries kept objects,
// kept entity extras, unknown entities and foreign extended data (target
// ≤ 2 s).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "doc/document.hpp"
#include "dxf/tag_reader.hpp"
#include "io/dxf_raw/capture.hpp"
#include "io/dxf_raw/merge.hpp"

namespace {

using plandrix::dxf::Group;
using plandrix::dxf::Value;
namespace doc = plandrix::doc;

std::string hex(std::uint64_t v) { return doc::Handle{v}.to_hex(); }

// OBJECTS: the root dictionary names one foreign dictionary, which names
// 299,998 records of a foreign kind, each with a few groups.
std::shared_ptr<const plandrix::dxf::GroupList> objects_file(std::size_t records) {
    std::string text = "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nDATA\n350\nD\n";
    text += "0\nDICTIONARY\n5\nD\n330\nC\n100\nAcDbDictionary\n";
    for (std::size_t i = 0; i + 2 < records; ++i) {
        const std::string h = hex(0x1000 + i);
        text += "0\nFOREIGN_DATA\n5\n" + h + "\n102\n{ACAD_REACTORS\n330\nD\n102\n}\n330\nD\n100\nAcDbForeign\n"
                "1\nsome text\n90\n42\n40\n1.5\n340\nC\n";
    }
    text += "0\nENDSEC\n0\nEOF\n";
    auto parsed = plandrix::dxf::parse({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 1u << 28);
    return parsed ? *parsed : nullptr;
}

void BM_CaptureObjects(benchmark::State& state) {
    const auto list = objects_file(static_cast<std::size_t>(state.range(0)));
    if (!list) {
        state.SkipWithError("fixture did not parse");
        return;
    }
    const auto sections = plandrix::dxf::split_sections(list);
    std::size_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<doc::Document>();
        state.ResumeTiming();
        plandrix::io::dxf_raw::capture(sections, *d);
        kept = d->raw_sections->objects.size();
        benchmark::DoNotOptimize(kept);
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
    state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_CaptureObjects)->Arg(300'000)->Unit(benchmark::kMillisecond)->Iterations(3);

struct MergeFixture {
    doc::Document document;
    std::vector<Group> groups;
};

// A written list of about `total` groups: lines in model space (every tenth
// with foreign extended data, every hundredth with a kept extension
// dictionary), an unknown entity every fiftieth place, and 20,000 kept
// objects under the root dictionary.
MergeFixture merge_fixture(std::size_t total) {
    MergeFixture f;
    auto text = [&](std::int32_t code, std::string v) { f.groups.emplace_back(code, Value::text(std::move(v))); };
    auto real = [&](std::int32_t code, double v) { f.groups.emplace_back(code, Value::real(v)); };
    text(0, "SECTION"); text(2, "HEADER"); text(9, "$HANDSEED"); text(5, "1"); text(0, "ENDSEC");
    text(0, "SECTION"); text(2, "TABLES");
    text(0, "TABLE"); text(2, "APPID"); text(5, "3"); f.groups.emplace_back(70, Value::integer(1));
    text(0, "APPID"); text(5, "4"); text(2, "ACAD"); text(0, "ENDTAB");
    text(0, "TABLE"); text(2, "BLOCK_RECORD"); text(5, "5");
    text(0, "BLOCK_RECORD"); text(5, "6"); text(2, "*Model_Space"); text(0, "ENDTAB"); text(0, "ENDSEC");
    text(0, "SECTION"); text(2, "ENTITIES");

    doc::dxf_raw::RawSections raw;
    constexpr std::size_t kKept = 20'000;
    raw.referenced_symbols[0xC] = {"NOD", ""};
    const std::uint64_t first_kept = 0x100000000ull;
    for (std::size_t i = 0; i < kKept; ++i) {
        const std::uint64_t h = first_kept + i;
        raw.objects.push_back({"XRECORD", {{5, hex(h)}, {330, "C"}, {100, "AcDbXrecord"}, {1, "kept"}, {340, "C"}},
                               doc::Handle{h}});
        raw.nod_entries.emplace_back("KEPT" + std::to_string(i), h);
    }
    std::vector<doc::Entity> entities;
    std::uint64_t handle = 0x100;
    while (f.groups.size() + 40 < total) {
        const std::uint64_t h = handle++;
        doc::Common common;
        if (h % 50 == 0) {
            entities.push_back({doc::Handle{h}, common,
                                doc::Unknown{"FOREIGN", {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbForeign"}, {10, "1"}}}});
            continue;
        }
        if (h % 10 == 0) common.xdata = {{1001, "ForeignApp"}, {1000, "note"}, {1070, "3"}};
        if (h % 100 == 1) {
            doc::dxf_raw::RawExtras& x = raw.entity_extras[h];
            x.has_xdictionary = true;
            x.xdictionary = first_kept + h % kKept;
        }
        entities.push_back({doc::Handle{h}, common, doc::Line{}});
        text(0, "LINE"); text(5, hex(h)); text(330, "6"); text(100, "AcDbEntity"); text(8, "0");
        text(100, "AcDbLine");
        real(10, 0.0); real(20, 0.0); real(30, 0.0); real(11, 1.0); real(21, 1.0); real(31, 0.0);
    }
    text(0, "ENDSEC");
    text(0, "SECTION"); text(2, "OBJECTS");
    text(0, "DICTIONARY"); text(5, "C"); text(330, "0"); text(100, "AcDbDictionary");
    text(0, "ENDSEC"); text(0, "EOF");
    (void)f.document.load_entities(doc::Space::model(), std::move(entities));
    f.document.raw_sections = doc::make_shared_record<doc::dxf_raw::RawSections>(std::move(raw));
    return f;
}

void BM_MergeWrite(benchmark::State& state) {
    const MergeFixture f = merge_fixture(static_cast<std::size_t>(state.range(0)));
    const plandrix::io::dxf_write::ReactorMap reactors;
    std::size_t out = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Group> groups = f.groups;
        state.ResumeTiming();
        plandrix::io::dxf_raw::merge(groups, f.document, reactors, false);
        out = groups.size();
        state.PauseTiming();
        std::vector<Group>().swap(groups);
        state.ResumeTiming();
    }
    state.counters["groups_in"] = static_cast<double>(f.groups.size());
    state.counters["groups_out"] = static_cast<double>(out);
}
BENCHMARK(BM_MergeWrite)->Arg(5'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
