#include "engine/spatial.hpp"

#include "engine/logging.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <exception>
#include <iterator>
#include <limits>
#include <list>
#include <mutex>
#include <unordered_set>
#include <variant>

// Boost.Math, pulled in by Boost.Geometry, still includes a header that
// Boost itself marks deprecated; the notice is Boost's own business.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry/algorithms/equals.hpp>
#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>
#include <spdlog/spdlog.h>

#include "doc/annotation.hpp"
#include "doc/extents.hpp"

namespace plandrix::engine {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using BgPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BgBox = bg::model::box<BgPoint>;

// The record the tree keeps: a non-empty box, its group and its index there.
struct IndexedBox {
    BgBox box;
    std::uint32_t group_id = 0;
    std::uint32_t index = 0;
};

struct IndexedBoxIndexable {
    using result_type = const BgBox&;
    result_type operator()(const IndexedBox& v) const { return v.box; }
};

struct IndexedBoxEqual {
    bool operator()(const IndexedBox& a, const IndexedBox& b) const {
        return a.group_id == b.group_id && a.index == b.index && bg::equals(a.box, b.box);
    }
};

using RTree = bgi::rtree<IndexedBox, bgi::quadratic<16>, IndexedBoxIndexable, IndexedBoxEqual>;

constexpr std::uint32_t kSaturated = 0xFFFFFFFFu;

std::uint32_t saturate(std::uint64_t v) { return v > kSaturated ? kSaturated : static_cast<std::uint32_t>(v); }

BgBox to_bg(const geom::Extents& e) { return BgBox(BgPoint(e.min.x, e.min.y), BgPoint(e.max.x, e.max.y)); }

spdlog::logger& spatial_logger() {
    static const std::shared_ptr<spdlog::logger> logger = named_logger("plandrix_engine::spatial");
    return *logger;
}

// Every `GroupBoxes` built takes the next id.
std::atomic<std::uint32_t> next_group_id{0};

// The process-wide cache, least recently used first.
std::mutex cache_mutex;
std::vector<std::shared_ptr<const SpatialIndex>> cache;

double dimscale_of(const doc::Document& document) { return document.header.get_f64("DIMSCALE", 1.0); }

bool layer_hidden(const doc::Layer& layer) { return !layer.on || layer.frozen; }

bool same_blocks(const doc::BlockMap& a, const doc::BlockMap& b) {
    if (a.size() != b.size()) return false;
    return std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
        return x.first == y.first && x.second == y.second;
    });
}

bool same_hidden_layers(const std::vector<std::string>& names, const std::vector<doc::Layer>& layers) {
    std::size_t i = 0;
    for (const doc::Layer& layer : layers) {
        if (!layer_hidden(layer)) continue;
        if (i == names.size() || names[i] != layer.name) return false;
        ++i;
    }
    return i == names.size();
}

IndexContext context_of(const doc::Document& document) {
    IndexContext c;
    c.blocks = document.blocks;
    c.dimscale = dimscale_of(document);
    c.dim_styles = document.dim_styles;
    c.text_styles = document.text_styles;
    std::tie(c.anno_factor, c.anno_all_visible) = annotation_scale_state(document);
    for (const doc::Layer& layer : document.layers)
        if (layer_hidden(layer)) c.hidden_layers.push_back(layer.name);
    return c;
}

bool context_matches(const IndexContext& c, const doc::Document& document) {
    if (!same_blocks(c.blocks, document.blocks)) return false;
    if (std::bit_cast<std::uint64_t>(c.dimscale) != std::bit_cast<std::uint64_t>(dimscale_of(document))) return false;
    if (c.dim_styles != document.dim_styles) return false;
    if (c.text_styles != document.text_styles) return false;
    const auto [factor, all_visible] = annotation_scale_state(document);
    if (std::bit_cast<std::uint64_t>(c.anno_factor) != std::bit_cast<std::uint64_t>(factor) ||
        c.anno_all_visible != all_visible)
        return false;
    return same_hidden_layers(c.hidden_layers, document.layers);
}

// Whether the snapshot was built from exactly these group objects.
bool same_groups(const SpatialIndex& index, const doc::Store& store) {
    const auto groups = store.groups();
    if (index.object_count() != store.len() || index.groups().size() != groups.size()) return false;
    std::size_t i = 0;
    for (const doc::Shared<doc::EntityGroup>& group : groups)
        if (index.groups()[i++].boxes->group != group) return false;
    return true;
}

std::shared_ptr<const GroupBoxes> measure_group(const doc::Document& document, const doc::Shared<doc::EntityGroup>& group) {
    auto out = std::make_shared<GroupBoxes>();
    out->group = group;
    out->boxes.reserve(group->entities.size());
    // Block boxes measured once per group build.
    doc::extents::BlockExtentsCache memo;
    for (std::size_t i = 0; i < group->entities.size(); ++i) {
        const doc::Entity& e = *group->entities[i];
        out->boxes.push_back(doc::extents::reference_extents(document, e, 0, false, memo));
        if (std::holds_alternative<doc::Ray>(e.kind) || std::holds_alternative<doc::XLine>(e.kind))
            out->unbounded.push_back(saturate(i));
    }
    out->group_id = next_group_id.fetch_add(1, std::memory_order_relaxed);
    return out;
}

template <class F>
void for_each_box(const GroupBoxes& g, F&& f) {
    for (std::size_t i = 0; i < g.boxes.size(); ++i)
        if (!g.boxes[i].is_empty()) f(IndexedBox{to_bg(g.boxes[i]), g.group_id, saturate(i)});
}

RTree bulk_load(const std::vector<SpatialIndex::Group>& groups) {
    std::vector<IndexedBox> records;
    for (const SpatialIndex::Group& g : groups) for_each_box(*g.boxes, [&](IndexedBox r) { records.push_back(r); });
    return RTree(records.begin(), records.end());
}

// Used for small lists, where it beats a general sort.
void insertion_sort(std::vector<std::uint32_t>& v) {
    for (std::size_t i = 1; i < v.size(); ++i) {
        const std::uint32_t x = v[i];
        std::size_t j = i;
        for (; j > 0 && v[j - 1] > x; --j) v[j] = v[j - 1];
        v[j] = x;
    }
}

double finite_or_max(double v) { return std::isfinite(v) ? v : std::numeric_limits<double>::max(); }

}  // namespace

struct SpatialIndex::Tree {
    RTree rtree;
};

SpatialIndex::SpatialIndex() : tree_(std::make_unique<Tree>()) {}
SpatialIndex::~SpatialIndex() = default;

std::pair<double, bool> annotation_scale_state(const doc::Document& document) {
    const doc::AnnoScale scale = doc::cannoscale(document);
    double factor = 1.0;
    if (scale.paper_units > 0.0 && std::isfinite(scale.paper_units) && scale.drawing_units > 0.0 &&
        std::isfinite(scale.drawing_units)) {
        const double q = scale.drawing_units / scale.paper_units;
        if (q > 0.0 && std::isfinite(q)) factor = q;
    }
    bool all_visible = true;
    if (const doc::HeaderValue* v = document.header.get("ANNOALLVISIBLE"))
        if (const std::optional<std::int64_t> n = v->as_i64(); n && *n == 0) all_visible = false;
    return {factor, all_visible};
}

geom::Vec2 extents_center(const geom::Extents& box) {
    if (box.is_empty()) return {0.0, 0.0};
    auto mid = [](double lo, double hi) {
        const bool same_sign = std::signbit(lo) == std::signbit(hi);
        return same_sign ? lo + (hi - lo) / 2.0 : lo / 2.0 + hi / 2.0;
    };
    return {mid(box.min.x, box.max.x), mid(box.min.y, box.max.y)};
}

bool SpatialIndex::matches_document(const doc::Document& document) const { return context_matches(context_, document); }

std::shared_ptr<const SpatialIndex> SpatialIndex::update(const doc::Document& document, const doc::Store& store) {
    std::shared_ptr<const SpatialIndex> base;
    {
        std::lock_guard lock(cache_mutex);
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (same_groups(**it, store) && (*it)->matches_document(document)) {
                std::shared_ptr<const SpatialIndex> hit = *it;
                cache.erase(it);
                cache.push_back(hit);
                return hit;
            }
        }
        if (!cache.empty() && cache.back()->matches_document(document)) base = cache.back();
    }

    // Measuring and building run without the lock, on snapshots no one changes.
    auto index = std::shared_ptr<SpatialIndex>(new SpatialIndex());
    index->store_ = store;
    std::unordered_map<const doc::EntityGroup*, std::shared_ptr<const GroupBoxes>> candidates;
    if (base)
        for (const Group& g : base->groups_) candidates.emplace(g.boxes->group.get(), g.boxes);

    std::vector<std::shared_ptr<const GroupBoxes>> fresh;
    std::unordered_set<std::uint32_t> reused_ids;
    std::uint64_t position = 0;
    for (const doc::Shared<doc::EntityGroup>& group : store.groups()) {
        std::shared_ptr<const GroupBoxes> boxes;
        if (auto it = candidates.find(group.get());
            it != candidates.end() && it->second->boxes.size() == group->entities.size()) {
            boxes = it->second;
            reused_ids.insert(boxes->group_id);
        } else {
            boxes = measure_group(document, group);
            fresh.push_back(boxes);
        }
        index->group_number_.emplace(boxes->group_id, index->groups_.size());
        index->groups_.push_back(Group{boxes, saturate(position)});
        position += group->entities.size();
    }

    const std::size_t group_count = index->groups_.size();
    bool built = false;
    if (base && group_count >= 1 && 2 * reused_ids.size() >= group_count) {
        try {
            RTree tree = base->tree_->rtree;
            for (const Group& g : base->groups_) {
                if (reused_ids.contains(g.boxes->group_id)) continue;
                // A record that is not there is passed over.
                for_each_box(*g.boxes, [&](const IndexedBox& r) { tree.remove(r); });
            }
            for (const auto& g : fresh) for_each_box(*g, [&](const IndexedBox& r) { tree.insert(r); });
            index->tree_->rtree = std::move(tree);
            index->build_ = Build::Patched;
            built = true;
        } catch (const std::exception& e) {
            spatial_logger().warn("patching the spatial index failed ({}); rebuilding it", e.what());
        }
    }
    if (!built) {
        index->tree_->rtree = bulk_load(index->groups_);
        index->build_ = Build::BulkLoaded;
    }

    for (const Group& g : index->groups_)
        for (std::uint32_t i : g.boxes->unbounded) index->always_.push_back(saturate(std::uint64_t{g.base} + i));
    index->context_ = context_of(document);

    std::shared_ptr<const SpatialIndex> result = index;
    {
        std::lock_guard lock(cache_mutex);
        while (cache.size() >= kCacheCapacity) cache.erase(cache.begin());
        cache.push_back(result);
    }
    return result;
}

std::shared_ptr<const SpatialIndex> SpatialIndex::for_space(const doc::Document& document, const doc::Space& space) {
    const doc::Store* store = document.store(space);
    if (store == nullptr || store->len() < kMinObjects) return nullptr;
    return update(document, *store);
}

std::shared_ptr<const SpatialIndex> SpatialIndex::for_block(const doc::Document& document, std::string_view name) {
    const auto it = document.blocks.find(name);
    if (it == document.blocks.end() || it->second->entities.len() < kMinObjects) return nullptr;
    return update(document, it->second->entities);
}

std::optional<std::vector<std::uint32_t>> SpatialIndex::query_rect(const geom::Extents& rect,
                                                                  bool include_unbounded) const {
    std::vector<std::uint32_t> out;
    if (rect.min.x > rect.max.x || rect.min.y > rect.max.y) {
        if (include_unbounded) out = always_;
        return out;
    }
    for (double v : {rect.min.x, rect.min.y, rect.max.x, rect.max.y})
        if (!std::isfinite(v)) return std::nullopt;

    const double width = finite_or_max(rect.max.x - rect.min.x);
    const double height = finite_or_max(rect.max.y - rect.min.y);
    const double g = (std::abs(rect.min.x) + std::abs(rect.min.y) + std::abs(rect.max.x) + std::abs(rect.max.y)) * 1e-12 +
                     finite_or_max(width + height) * 1e-9 + 1e-300;
    const BgBox grown(BgPoint(rect.min.x - g, rect.min.y - g), BgPoint(rect.max.x + g, rect.max.y + g));

    const RTree& tree = tree_->rtree;
    if (!tree.empty() && bg::intersects(tree.bounds(), grown)) {
        tree.query(bgi::intersects(grown), boost::make_function_output_iterator([&](const IndexedBox& r) {
                       const auto it = group_number_.find(r.group_id);
                       if (it == group_number_.end()) return;
                       out.push_back(saturate(std::uint64_t{groups_[it->second].base} + r.index));
                   }));
    }
    if (include_unbounded) out.insert(out.end(), always_.begin(), always_.end());
    if (out.size() <= 20)
        insertion_sort(out);
    else
        std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::optional<std::pair<doc::Shared<doc::Entity>, geom::Extents>> SpatialIndex::entry(std::uint32_t position) const {
    // The last group whose base is at or before the position.
    auto it = std::upper_bound(groups_.begin(), groups_.end(), position,
                               [](std::uint32_t p, const Group& g) { return p < g.base; });
    if (it == groups_.begin()) return std::nullopt;
    const GroupBoxes& g = *std::prev(it)->boxes;
    const std::uint64_t i = position - std::prev(it)->base;
    if (i >= g.boxes.size()) return std::nullopt;
    return std::make_pair(g.group->entities[i], g.boxes[i]);
}

std::vector<IndexCandidate> SpatialIndex::locate_in_rect(const doc::Document& document, const doc::Space& space,
                                                    const SpatialIndex* index, const geom::Extents& rect,
                                                    bool include_unbounded, bool reverse) {
    std::vector<IndexCandidate> out;
    const doc::Store* store = document.store(space);
    if (store == nullptr) return out;
    std::optional<std::vector<std::uint32_t>> positions;
    if (index != nullptr) positions = index->query_rect(rect, include_unbounded);
    if (positions) {
        out.reserve(positions->size());
        for (std::uint32_t pos : *positions)
            if (auto e = index->entry(pos)) out.push_back(IndexCandidate{std::move(e->first), e->second});
    } else {
        out.reserve(store->len());
        for (const doc::Shared<doc::EntityGroup>& group : store->groups())
            for (const doc::Shared<doc::Entity>& record : group->entities) out.push_back(IndexCandidate{record, std::nullopt});
    }
    if (reverse) std::reverse(out.begin(), out.end());
    return out;
}

std::size_t SpatialIndex::tree_size() const { return tree_->rtree.size(); }

}  // namespace plandrix::engine
