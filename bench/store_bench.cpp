// Speed of the entity store: building a space of line entities, finding an
// entity by handle, copying the store (what an undo snapshot or a document
// copy costs) and the first write after a copy.
//
// Every case runs at 10,000 and 1,000,000 entities. A copy should cost one
// pointer per group (about one per 1024 entities) plus the 64 shards, far
// below building; the first write after a copy should copy one group and at
// most one shard's chunk list and one of its chunks, which the counters
// groups_copied, shards_copied, chunks_copied, chunk_refs_copied,
// chunk_bytes_copied and records_copied report. The index part should stay a
// few kilobytes at both sizes.
//
// New cases (a whole document copy, say) register with `store_sizes` and can
// take their stores from `prebuilt_store`.

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "doc/document.hpp"
#include "doc/store.hpp"

namespace {

using plandrix::doc::Entity;
using plandrix::doc::Handle;
using plandrix::doc::Line;
using plandrix::doc::Store;

Entity line_entity(std::uint64_t h) {
    Entity e;
    e.handle = Handle{h};
    const double x = static_cast<double>(h);
    e.kind = Line{{x, 0.0, 0.0}, {x + 1.0, 1.0, 0.0}};
    return e;
}

// Handles 1 … n, appended in that order.
Store build_store(std::uint64_t n) {
    Store s;
    for (std::uint64_t h = 1; h <= n; ++h) s.insert(line_entity(h));
    return s;
}

// One store per size, built once and shared by the cases that only read it
// or copy it.
const Store& prebuilt_store(std::uint64_t n) {
    static std::map<std::uint64_t, Store> stores;
    auto it = stores.find(n);
    if (it == stores.end()) it = stores.emplace(n, build_store(n)).first;
    return it->second;
}

void store_sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
}

// Pseudo-random handles in 1 … n (xorshift), so lookups do not walk the
// drawing order.
std::vector<Handle> random_handles(std::uint64_t n, std::size_t count) {
    std::vector<Handle> out;
    out.reserve(count);
    std::uint64_t x = 0x2545F4914F6CDD1Dull;
    for (std::size_t i = 0; i < count; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        out.push_back(Handle{1 + x % n});
    }
    return out;
}

// How many group chunks, groups, shards, index chunks and entity records of
// `after` `before` does not hold too: what a write copied or made anew. For the index,
// the part of a write that used to grow with the store, chunk_refs_copied
// counts the chunk references of the copied shards (one holder count each)
// and chunk_bytes_copied the tables of the copied chunks.
void count_copied(benchmark::State& state, const Store& before, const Store& after) {
    std::set<const void*> groups, shards, chunks, records;
    for (const auto& g : before.groups()) {
        groups.insert(g.get());
        for (const auto& r : g->entities) records.insert(r.get());
    }
    for (const auto& s : before.shards()) {
        shards.insert(s.get());
        for (std::size_t i = 0; i < s->chunk_count(); ++i) chunks.insert(s->chunk(i).get());
    }
    double g_new = 0, s_new = 0, c_new = 0, r_new = 0, refs = 0, bytes = 0;
    for (const auto& g : after.groups()) {
        g_new += groups.count(g.get()) == 0;
        for (const auto& r : g->entities) r_new += records.count(r.get()) == 0;
    }
    for (const auto& s : after.shards()) {
        if (shards.count(s.get()) != 0) continue;
        ++s_new;
        refs += static_cast<double>(s->chunk_count());
        for (std::size_t i = 0; i < s->chunk_count(); ++i) {
            const auto& c = s->chunk(i);
            if (chunks.count(c.get()) != 0) continue;
            ++c_new;
            bytes += static_cast<double>(c->slots.size() * sizeof(c->slots[0]));
        }
    }
    std::set<const void*> group_chunks;
    for (std::size_t i = 0; i < before.chunk_count(); ++i) group_chunks.insert(before.chunk(i).get());
    double gc_new = 0;
    for (std::size_t i = 0; i < after.chunk_count(); ++i) gc_new += group_chunks.count(after.chunk(i).get()) == 0;
    state.counters["group_chunks_copied"] = gc_new;
    state.counters["groups_copied"] = g_new;
    state.counters["shards_copied"] = s_new;
    state.counters["chunks_copied"] = c_new;
    state.counters["chunk_refs_copied"] = refs;
    state.counters["chunk_bytes_copied"] = bytes;
    state.counters["records_copied"] = r_new;
}

// ---------------------------------------------------------------------------
// Building

void BM_StoreBuild(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state) {
        Store s = build_store(n);
        benchmark::DoNotOptimize(s.len());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreBuild)->Apply(store_sizes);

// ---------------------------------------------------------------------------
// Lookup by handle

void BM_StoreGet(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    const Store& s = prebuilt_store(n);
    const std::vector<Handle> handles = random_handles(n, 4096);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.get(handles[i]));
        i = (i + 1) % handles.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreGet)->Apply(store_sizes)->Unit(benchmark::kNanosecond);

// ---------------------------------------------------------------------------
// Copying

void BM_StoreCopy(benchmark::State& state) {
    const Store& s = prebuilt_store(static_cast<std::uint64_t>(state.range(0)));
    for (auto _ : state) {
        Store copy = s;
        benchmark::DoNotOptimize(copy);
    }
    state.counters["groups"] = static_cast<double>(s.groups().size());
    state.counters["group_chunks"] = static_cast<double>(s.chunk_count());
}
BENCHMARK(BM_StoreCopy)->Apply(store_sizes);

// ---------------------------------------------------------------------------
// First write after a copy

// The store a write after a copy is measured on: a document's writes below
// land in model space.
const Store& measured_store(const Store& s) { return s; }
const Store& measured_store(const plandrix::doc::Document& doc) { return doc.model; }

// Times `write` on fresh copies of `base`, made and released outside the
// timed region in batches, then counts what one such write copied.
template <class T, class Write>
void write_after_copy(benchmark::State& state, const T& base, Write write) {
    constexpr std::size_t kBatch = 64;
    std::vector<T> copies;
    copies.reserve(kBatch);
    std::size_t next = kBatch;
    for (auto _ : state) {
        if (next == kBatch) {
            state.PauseTiming();
            copies.clear();
            for (std::size_t k = 0; k < kBatch; ++k) copies.push_back(base);
            next = 0;
            state.ResumeTiming();
        }
        write(copies[next++]);
    }
    T probe = base;
    write(probe);
    count_copied(state, measured_store(base), measured_store(probe));
}

// Times `write` on fresh copies of the prebuilt store.
template <class Write>
void first_write_after_copy(benchmark::State& state, Write write) {
    write_after_copy(state, prebuilt_store(static_cast<std::uint64_t>(state.range(0))), write);
}

// Changes one entity where it stands: one group and one entity copied.
void BM_StoreFirstUpdateAfterCopy(benchmark::State& state) {
    const Handle h{static_cast<std::uint64_t>(state.range(0)) / 2};
    first_write_after_copy(state, [h](Store& s) {
        s.update(h, [](Entity& e) { e.common.layer = "Changed"; });
    });
}
BENCHMARK(BM_StoreFirstUpdateAfterCopy)->Apply(store_sizes);

// Removes one entity: one group, one index shard and one chunk copied.
void BM_StoreFirstRemoveAfterCopy(benchmark::State& state) {
    const Handle h{static_cast<std::uint64_t>(state.range(0)) / 2};
    first_write_after_copy(state, [h](Store& s) { benchmark::DoNotOptimize(s.remove(h)); });
}
BENCHMARK(BM_StoreFirstRemoveAfterCopy)->Apply(store_sizes);

// Appends a new entity: the last group, one index shard and one chunk copied.
void BM_StoreFirstInsertAfterCopy(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    first_write_after_copy(state, [n](Store& s) { s.insert(line_entity(n + 1)); });
}
BENCHMARK(BM_StoreFirstInsertAfterCopy)->Apply(store_sizes);

// ---------------------------------------------------------------------------
// Whole documents
//
// A document copy is what every command's undo snapshot costs: its stores
// share their groups and shards, blocks, raw sections and images are shared
// records, and only the small tables are copied. The first change through
// the copy should copy one group of model space and at most one shard and
// one chunk of its index.

using plandrix::doc::Common;
using plandrix::doc::Document;
using plandrix::doc::Space;

// A new drawing whose model space holds n lines (handles 256 … 255 + n).
const Document& prebuilt_document(std::uint64_t n) {
    static std::map<std::uint64_t, Document> documents;
    auto it = documents.find(n);
    if (it == documents.end()) {
        Document doc;
        for (std::uint64_t i = 0; i < n; ++i) {
            const double x = static_cast<double>(i);
            (void)doc.add_entity(Space::model(), Common{}, Line{{x, 0.0, 0.0}, {x + 1.0, 1.0, 0.0}});
        }
        it = documents.emplace(n, std::move(doc)).first;
    }
    return it->second;
}

void BM_DocumentCopy(benchmark::State& state) {
    const Document& doc = prebuilt_document(static_cast<std::uint64_t>(state.range(0)));
    for (auto _ : state) {
        Document copy = doc;
        benchmark::DoNotOptimize(copy);
    }
    state.counters["groups"] = static_cast<double>(doc.model.groups().size());
}
BENCHMARK(BM_DocumentCopy)->Apply(store_sizes);

template <class Write>
void first_document_write_after_copy(benchmark::State& state, Write write) {
    write_after_copy(state, prebuilt_document(static_cast<std::uint64_t>(state.range(0))), write);
}

void BM_DocumentFirstAddAfterCopy(benchmark::State& state) {
    first_document_write_after_copy(state, [](Document& doc) {
        benchmark::DoNotOptimize(doc.add_entity(Space::model(), Common{}, Line{{0, 0, 0}, {1, 1, 0}}));
    });
}
BENCHMARK(BM_DocumentFirstAddAfterCopy)->Apply(store_sizes);

void BM_DocumentFirstUpdateAfterCopy(benchmark::State& state) {
    const Handle h{Document::kFirstHandle + static_cast<std::uint64_t>(state.range(0)) / 2};
    first_document_write_after_copy(state, [h](Document& doc) {
        benchmark::DoNotOptimize(doc.update_entity(h, [](Entity& e) { e.common.layer = "Changed"; }));
    });
}
BENCHMARK(BM_DocumentFirstUpdateAfterCopy)->Apply(store_sizes);

// ---------------------------------------------------------------------------
// Loading a drawing
//
// What opening a large drawing costs in the model: n line entities on 20
// named layers put into a new document, one by one through `add_entity`
// (the path of single adds) and, for comparison, at once through the bulk
// loader. Each case also reports the resident bytes per entity: the growth
// of the process's resident size from just before the entities are added
// to just after, with the document still held, divided by n. Both sizes are
// read once freed memory has gone back to the system, so that they count
// what the document holds, not what the allocator keeps for later.

// The resident size of the process, from /proc/self/statm.
double resident_bytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0.0;
    unsigned long pages = 0, resident = 0;
    const int read = std::fscanf(f, "%lu %lu", &pages, &resident);
    std::fclose(f);
    if (read != 2) return 0.0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The resident size once freed memory has gone back to the system, so that
// what earlier cases left in the allocator's free lists does not hide growth.
double settled_resident_bytes() {
    malloc_trim(0);
    return resident_bytes();
}

std::string layer_name(std::uint64_t i) { return "Layer" + std::to_string(i % 20); }

// One load per run, five runs, reported as mean, median and spread: a
// single load of a million entities is long enough to time alone, and the
// median keeps a run slowed by other work on the machine from deciding.
void load_sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
    b->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

// Times loading n entities into a new document: `prepare(n)`, untimed,
// makes what the load needs and answers the timed load itself.
template <class Prepare>
void load_case(benchmark::State& state, Prepare prepare) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    double bytes = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<Document>();
        const double before = settled_resident_bytes();
        auto load = prepare(n);
        state.ResumeTiming();
        load(*doc);
        state.PauseTiming();
        // What the load was handed has gone with it; what stays is the
        // document's.
        bytes = settled_resident_bytes() - before;
        benchmark::DoNotOptimize(doc->model.len());
        doc.reset();
        state.ResumeTiming();
    }
    // Later runs of a case partly reuse pages the allocator still holds
    // resident from earlier ones, so each case reports its first run's growth.
    static std::map<std::uint64_t, double> first_run;
    const double first = first_run.emplace(n, bytes).first->second;
    state.counters["resident_bytes_per_entity"] = first / static_cast<double>(n);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

std::vector<Common> layer_commons() {
    std::vector<Common> commons(20);
    for (std::uint64_t i = 0; i < 20; ++i) commons[i].layer = layer_name(i);
    return commons;
}

Line nth_line(std::uint64_t i) {
    const double x = static_cast<double>(i);
    return Line{{x, 0.0, 0.0}, {x + 1.0, 1.0, 0.0}};
}

void BM_LoadOneByOne(benchmark::State& state) {
    load_case(state, [](std::uint64_t n) {
        return [n, commons = layer_commons()](Document& doc) {
            for (std::uint64_t i = 0; i < n; ++i) (void)doc.add_entity(Space::model(), commons[i % 20], nth_line(i));
        };
    });
}
BENCHMARK(BM_LoadOneByOne)->Apply(load_sizes)->UseRealTime();

// What a file reader hands over: n line entities with handles from 256 on,
// on 20 layers, ready to load.
void BM_LoadBulk(benchmark::State& state) {
    load_case(state, [](std::uint64_t n) {
        const std::vector<Common> commons = layer_commons();
        std::vector<Entity> input(n);
        for (std::uint64_t i = 0; i < n; ++i) input[i] = Entity{Handle{Document::kFirstHandle + i}, commons[i % 20], nth_line(i)};
        return [input = std::move(input)](Document& doc) mutable {
            (void)doc.load_entities(Space::model(), std::move(input));
        };
    });
}
BENCHMARK(BM_LoadBulk)->Apply(load_sizes)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
