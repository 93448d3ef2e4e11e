#include "engine/spatial.hpp"

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "doc/cow.hpp"
#include "doc/document.hpp"

namespace plandrix::engine {
namespace {

using doc::Document;
using doc::Space;
using geom::Extents;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Extents box(double x0, double y0, double x1, double y1) { return Extents{{x0, y0}, {x1, y1}}; }

doc::Handle add(Document& d, doc::EntityKind kind, std::string layer = "0") {
    doc::Common c;
    c.layer = std::move(layer);
    return *d.add_entity(Space::model(), std::move(c), std::move(kind));
}

// n unit lines along the x axis: line i runs from (3i, 0) to (3i + 1, 1).
Document lines_document(std::size_t n) {
    Document d;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 3.0 * static_cast<double>(i);
        add(d, doc::Line{{x, 0, 0}, {x + 1, 1, 0}});
    }
    return d;
}

// What a scan of the store answers: the positions whose measured boxes meet
// the rectangle.
std::vector<std::uint32_t> scan(const Document& d, const doc::Store& store, const Extents& r) {
    std::vector<std::uint32_t> out;
    std::uint32_t pos = 0;
    for (const doc::Entity& e : store.iter()) {
        const Extents b = d.entity_extents(e);
        if (!b.is_empty() && b.min.x <= r.max.x && r.min.x <= b.max.x && b.min.y <= r.max.y && r.min.y <= b.max.y)
            out.push_back(pos);
        ++pos;
    }
    return out;
}

std::vector<std::uint32_t> query(const SpatialIndex& index, const Extents& r, bool unbounded = false) {
    const auto got = index.query_rect(r, unbounded);
    EXPECT_TRUE(got.has_value());
    return got.value_or(std::vector<std::uint32_t>{});
}

TEST(SpatialIndex, OnlyStoresOf256ObjectsOrMoreAreIndexed) {
    EXPECT_EQ(SpatialIndex::for_space(lines_document(255), Space::model()), nullptr);
    const Document d = lines_document(256);
    const auto index = SpatialIndex::for_space(d, Space::model());
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->object_count(), 256u);
    EXPECT_EQ(index->tree_size(), 256u);
    EXPECT_EQ(SpatialIndex::for_space(d, Space::paper("no such layout")), nullptr);
    EXPECT_EQ(SpatialIndex::for_block(d, "missing"), nullptr);
}

TEST(SpatialIndex, BlockStoreFoundByExactName) {
    Document d;
    doc::Block block = doc::Block::named("Parts");
    for (std::uint64_t i = 0; i < 300; ++i) {
        doc::Entity e;
        e.handle = doc::Handle{0x10000 + i};
        e.kind = doc::Line{{double(i), 0, 0}, {double(i), 1, 0}};
        block.entities.insert(std::move(e));
    }
    d.insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    EXPECT_EQ(SpatialIndex::for_block(d, "PARTS"), nullptr);
    const auto index = SpatialIndex::for_block(d, "Parts");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(query(*index, box(10, 0.5, 11, 0.5)), (std::vector<std::uint32_t>{10, 11}));
}

TEST(SpatialIndex, UnchangedStoreAndSharingCopyGiveTheSameSnapshot) {
    const Document d = lines_document(3000);
    const auto first = SpatialIndex::update(d, d.model);
    EXPECT_EQ(SpatialIndex::update(d, d.model), first);
    const Document copy = d;  // shares every group
    EXPECT_EQ(SpatialIndex::update(copy, copy.model), first);
    EXPECT_TRUE(first->matches_document(copy));
}

TEST(SpatialIndex, OneEditRemeasuresOneGroupAndPatchesTheTree) {
    Document d = lines_document(5000);
    const auto before = SpatialIndex::update(d, d.model);
    const doc::Handle moved{Document::kFirstHandle + 2500};
    ASSERT_TRUE(d.update_entity(moved, [](doc::Entity& e) { e.kind = doc::Line{{-50, -50, 0}, {-40, -40, 0}}; }));

    const auto after = SpatialIndex::update(d, d.model);
    ASSERT_NE(after, before);
    EXPECT_EQ(after->build(), SpatialIndex::Build::Patched);
    ASSERT_EQ(after->groups().size(), before->groups().size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < after->groups().size(); ++i)
        if (after->groups()[i].boxes != before->groups()[i].boxes) ++changed;
    EXPECT_EQ(changed, 1u);

    // The patched tree answers as a scan does.
    for (const Extents& r : {box(-45, -45, -44, -44), box(7499, 0, 7502, 1), box(0, 0, 15000, 1), box(-100, -100, 100, 100)})
        EXPECT_EQ(query(*after, r), scan(d, d.model, r));
    EXPECT_EQ(after->tree_size(), 5000u);
    // The old snapshot still answers for the store it was built from.
    EXPECT_EQ(query(*before, box(7500, 0, 7501, 1)), (std::vector<std::uint32_t>{2500}));
}

TEST(SpatialIndex, PatchesWhileAtLeastHalfOfTheGroupsSurvive) {
    // Groups hold 1024 entities; each edit touches the group of its handle.
    struct Case {
        const char* name;
        std::size_t entities;
        std::vector<std::uint64_t> edited;
        SpatialIndex::Build want;
    };
    const std::vector<Case> cases = {
        {"one of two groups", 2048, {0}, SpatialIndex::Build::Patched},
        {"two of three groups", 3000, {0, 1500}, SpatialIndex::Build::BulkLoaded},
        {"every group", 3000, {0, 1500, 2500}, SpatialIndex::Build::BulkLoaded},
        {"the only group", 300, {7}, SpatialIndex::Build::BulkLoaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d = lines_document(c.entities);
        SpatialIndex::update(d, d.model);
        for (std::uint64_t h : c.edited)
            ASSERT_TRUE(d.update_entity(doc::Handle{Document::kFirstHandle + h},
                                        [](doc::Entity& e) { e.kind = doc::Line{{-9, -9, 0}, {-8, -8, 0}}; }));
        const auto index = SpatialIndex::update(d, d.model);
        EXPECT_EQ(index->build(), c.want);
        EXPECT_EQ(index->tree_size(), c.entities);
        for (const Extents& r : {box(-9, -9, -8, -8), box(0, 0, 9000, 1)}) EXPECT_EQ(query(*index, r), scan(d, d.model, r));
    }
}

TEST(SpatialIndex, ContextChangesMakeCachedSnapshotsUnfit) {
    struct Case {
        const char* name;
        std::function<void(Document&)> change;
    };
    const std::vector<Case> cases = {
        {"DIMSCALE", [](Document& d) { d.header.set("DIMSCALE", doc::HeaderValue{doc::HeaderValue::Real{2.0}}); }},
        {"CANNOSCALE", [](Document& d) { d.header.set_str("CANNOSCALE", "1:2"); }},
        {"ANNOALLVISIBLE", [](Document& d) { d.header.set("ANNOALLVISIBLE", doc::HeaderValue{doc::HeaderValue::Int{0}}); }},
        {"dimension style", [](Document& d) { d.dim_styles.front().text_height *= 2.0; }},
        {"text style", [](Document& d) { d.text_styles.front().height = 5.0; }},
        {"new block", [](Document& d) { d.insert_block(doc::make_shared_record<doc::Block>(doc::Block::named("X"))); }},
        {"layer off", [](Document& d) { d.layers.front().on = false; }},
        {"layer frozen", [](Document& d) { d.layers.front().frozen = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d = lines_document(600);
        d.insert_block(doc::make_shared_record<doc::Block>(doc::Block::named("Kept")));
        const auto first = SpatialIndex::update(d, d.model);
        c.change(d);
        EXPECT_FALSE(first->matches_document(d));
        const auto second = SpatialIndex::update(d, d.model);
        EXPECT_NE(second, first);
        // No base to patch from: every group is measured anew.
        EXPECT_EQ(second->build(), SpatialIndex::Build::BulkLoaded);
        EXPECT_NE(second->groups().front().boxes, first->groups().front().boxes);
        EXPECT_TRUE(second->matches_document(d));
    }
}

TEST(SpatialIndex, EditedBlockDefinitionDoesNotLeaveStaleBoxes) {
    Document d;
    doc::Block block = doc::Block::named("Pin");
    doc::Entity line;
    line.handle = doc::Handle{0x9000};
    line.kind = doc::Line{{0, 0, 0}, {1, 0, 0}};
    block.entities.insert(line);
    d.insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    for (int i = 0; i < 300; ++i) {
        doc::Insert ref;
        ref.block = "Pin";
        ref.insert = {100.0 * i, 0, 0};
        add(d, ref);
    }

    const auto first = SpatialIndex::for_space(d, Space::model());
    ASSERT_NE(first, nullptr);
    const Extents above = box(0, 40, 0.5, 60);
    EXPECT_TRUE(query(*first, above).empty());

    // Stretch the block's line upwards: every reference now reaches y = 50.
    doc::Block& edited = doc::make_mut(d.blocks.find("Pin")->second);
    ASSERT_TRUE(edited.entities.update(doc::Handle{0x9000}, [](doc::Entity& e) {
        e.kind = doc::Line{{0, 0, 0}, {0, 50, 0}};
    }));

    const auto second = SpatialIndex::for_space(d, Space::model());
    EXPECT_NE(second, first);
    EXPECT_EQ(query(*second, above), (std::vector<std::uint32_t>{0}));
}

TEST(SpatialIndex, EmptyBoxesAndUnboundedObjects) {
    Document d = lines_document(300);
    // An empty text has nothing to measure.
    add(d, doc::Text{});
    add(d, doc::XLine{{{1e6, 1e6, 0}, {1, 0, 0}}});
    add(d, doc::Ray{{{-1e6, 5, 0}, {0, 1, 0}}});
    const auto index = SpatialIndex::update(d, d.model);
    EXPECT_EQ(index->tree_size(), 300u);
    EXPECT_EQ(index->always(), (std::vector<std::uint32_t>{301, 302}));

    struct Case {
        const char* name;
        Extents rect;
        bool unbounded;
        std::optional<std::vector<std::uint32_t>> want;
    };
    const std::vector<Case> cases = {
        {"hit with unbounded", box(0, 0, 0.5, 0.5), true, std::vector<std::uint32_t>{0, 301, 302}},
        {"hit without", box(0, 0, 0.5, 0.5), false, std::vector<std::uint32_t>{0}},
        {"empty region, unbounded only", box(-500, -500, -400, -400), true, std::vector<std::uint32_t>{301, 302}},
        {"min above max", box(5, 0, 0, 1), true, std::vector<std::uint32_t>{301, 302}},
        {"min above max without", box(0, 5, 1, 0), false, std::vector<std::uint32_t>{}},
        {"NaN corner", box(kNaN, 0, 1, 1), true, std::nullopt},
        {"infinite corner", box(0, 0, kInf, 1), false, std::nullopt},
        {"negative infinity", box(-kInf, 0, 1, 1), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(index->query_rect(c.rect, c.unbounded), c.want);
    }
}

TEST(SpatialIndex, TouchingAndNearMissRectangles) {
    const Document d = lines_document(400);
    const auto index = SpatialIndex::update(d, d.model);
    // Line 10 spans x 30 … 31, y 0 … 1; line 11 starts at x 33.
    struct Case {
        const char* name;
        Extents rect;
        std::vector<std::uint32_t> want;
    };
    const std::vector<Case> cases = {
        {"touching right edge", box(31, 0.5, 32, 0.6), {10}},
        {"touching corner", box(31, 1, 32, 2), {10}},
        {"a hair beyond the edge", box(31 + 1e-11, 0.5, 32, 0.6), {10}},
        {"clearly beyond", box(31 + 1e-6, 0.5, 32, 0.6), {}},
        {"spans two", box(30.5, 0.5, 33.5, 0.5), {10, 11}},
        {"a point inside", box(30.5, 0.5, 30.5, 0.5), {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(query(*index, c.rect), c.want);
    }
    // Many hits come back sorted and unique.
    const auto many = query(*index, box(0, 0, 3000, 1));
    EXPECT_EQ(many.size(), 400u);
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end()));
}

TEST(SpatialIndex, EntryGivesRecordAndStoredBox) {
    const Document d = lines_document(2100);
    const auto index = SpatialIndex::update(d, d.model);
    for (std::uint32_t pos : {0u, 1023u, 1024u, 2099u}) {
        const auto e = index->entry(pos);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->first->handle, doc::Handle{Document::kFirstHandle + pos});
        EXPECT_EQ(e->second, box(3.0 * pos, 0, 3.0 * pos + 1, 1));
    }
    EXPECT_FALSE(index->entry(2100).has_value());
}

TEST(SpatialIndex, LeastRecentlyUsedSnapshotLeavesTheCache) {
    std::vector<Document> docs;
    for (int i = 0; i < 5; ++i) docs.push_back(lines_document(256 + i));
    const auto first = SpatialIndex::update(docs[0], docs[0].model);
    EXPECT_EQ(SpatialIndex::update(docs[0], docs[0].model), first);
    for (int i = 1; i < 5; ++i) SpatialIndex::update(docs[i], docs[i].model);
    EXPECT_NE(SpatialIndex::update(docs[0], docs[0].model), first);

    // Using a snapshot keeps it: docs[2] was least recent, docs[4] is touched.
    const auto fourth = SpatialIndex::update(docs[4], docs[4].model);
    SpatialIndex::update(docs[1], docs[1].model);
    EXPECT_EQ(SpatialIndex::update(docs[4], docs[4].model), fourth);
}

TEST(SpatialIndex, ConcurrentUpdatesAndQueries) {
    std::vector<Document> docs;
    for (int i = 0; i < 6; ++i) docs.push_back(lines_document(300 + 50 * i));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng(t);
            for (int k = 0; k < 60; ++k) {
                const Document& d = docs[rng() % docs.size()];
                const auto index = SpatialIndex::update(d, d.model);
                const double x = 3.0 * static_cast<double>(rng() % 300);
                const auto got = index->query_rect(box(x, 0.5, x + 0.5, 0.5), false);
                if (index->object_count() != d.model.len() || !got ||
                    *got != std::vector<std::uint32_t>{static_cast<std::uint32_t>(x / 3.0)})
                    ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

std::vector<doc::Handle> handles(const std::vector<IndexCandidate>& cs) {
    std::vector<doc::Handle> out;
    for (const IndexCandidate& c : cs) out.push_back(c.entity->handle);
    return out;
}

TEST(SpatialIndex, LocateInRectScansSmallSpacesAndAgreesWithTheIndex) {
    for (std::size_t n : {255u, 256u}) {
        SCOPED_TRACE(n);
        Document d = lines_document(n);
        add(d, doc::XLine{{{1e6, 1e6, 0}, {0, 1, 0}}});  // position n
        const auto index = SpatialIndex::for_space(d, Space::model());
        EXPECT_EQ(index != nullptr, n + 1 >= SpatialIndex::kMinObjects);

        const Extents rect = box(30.5, 0.5, 36.5, 0.5);  // lines 10, 11 and 12
        const auto forward = SpatialIndex::locate_in_rect(d, Space::model(), index.get(), rect, true, false);
        if (index) {
            const std::vector<doc::Handle> want = {doc::Handle{Document::kFirstHandle + 10},
                                                   doc::Handle{Document::kFirstHandle + 11},
                                                   doc::Handle{Document::kFirstHandle + 12},
                                                   doc::Handle{Document::kFirstHandle + n}};
            EXPECT_EQ(handles(forward), want);
            ASSERT_TRUE(forward.front().box.has_value());
            EXPECT_EQ(*forward.front().box, box(30, 0, 31, 1));
            auto reversed = want;
            std::reverse(reversed.begin(), reversed.end());
            EXPECT_EQ(handles(SpatialIndex::locate_in_rect(d, Space::model(), index.get(), rect, true, true)), reversed);
        } else {
            // A scan offers every object, without boxes.
            EXPECT_EQ(forward.size(), n + 1);
            EXPECT_FALSE(forward.front().box.has_value());
            EXPECT_EQ(SpatialIndex::locate_in_rect(d, Space::model(), nullptr, rect, true, true).front().entity->handle,
                      doc::Handle{Document::kFirstHandle + n});
        }
    }
}

TEST(SpatialIndex, LocateInRectFallsBackToScanningOnNonFiniteRectangles) {
    const Document d = lines_document(300);
    const auto index = SpatialIndex::for_space(d, Space::model());
    const auto all = SpatialIndex::locate_in_rect(d, Space::model(), index.get(), box(0, 0, kNaN, 1), false, false);
    EXPECT_EQ(all.size(), 300u);
    EXPECT_TRUE(SpatialIndex::locate_in_rect(d, Space::paper("nowhere"), index.get(), box(0, 0, 1, 1), true, false)
                    .empty());
}

TEST(SpatialIndex, ExtentsCenter) {
    const double big = std::numeric_limits<double>::max();
    struct Case {
        Extents b;
        geom::Vec2 want;
    };
    const std::vector<Case> cases = {
        {Extents::empty(), {0, 0}},
        {box(2, 1, 0, 3), {0, 0}},
        {box(0, 0, 4, 2), {2, 1}},
        {box(-big, -big, big, big), {0, 0}},
        {box(big / 2, 1, big, 1), {big * 0.75, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(extents_center(c.b), c.want);
}

TEST(SpatialIndex, AnnotationScaleState) {
    struct Case {
        const char* name;
        std::function<void(Document&)> set;
        std::pair<double, bool> want;
    };
    const std::vector<Case> cases = {
        {"defaults", [](Document&) {}, {1.0, true}},
        {"1:2", [](Document& d) { d.header.set_str("CANNOSCALE", "1:2"); }, {2.0, true}},
        {"unknown scale", [](Document& d) { d.header.set_str("CANNOSCALE", "nope"); }, {1.0, true}},
        {"all visible 0", [](Document& d) { d.header.set("ANNOALLVISIBLE", doc::HeaderValue{doc::HeaderValue::Int{0}}); },
         {1.0, false}},
        {"all visible text 0", [](Document& d) { d.header.set_str("ANNOALLVISIBLE", "0"); }, {1.0, false}},
        {"unreadable", [](Document& d) { d.header.set_str("ANNOALLVISIBLE", "x"); }, {1.0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d;
        c.set(d);
        EXPECT_EQ(annotation_scale_state(d), c.want);
    }
}

}  // namespace
}  // namespace plandrix::engine
