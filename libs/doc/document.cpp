#include "doc/document.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <fmt/format.h>

#include "doc/text.hpp"

namespace plandrix::doc {

namespace {

// The first entry of a table whose name matches ignoring ASCII case.
template <class T>
const T* find_named(const std::vector<T>& table, std::string_view name) {
    for (const T& entry : table)
        if (text::iequals(entry.name, name)) return &entry;
    return nullptr;
}

// The first layout of exactly that name.
template <class Layouts>
auto* layout_exact(Layouts& layouts, std::string_view name) {
    auto it = std::find_if(layouts.begin(), layouts.end(),
                           [&](const DrawingLayout& l) { return l.name == name; });
    return it == layouts.end() ? nullptr : &*it;
}

Linetype linetype_record(std::string name, std::string description) {
    Linetype lt;
    lt.name = std::move(name);
    lt.description = std::move(description);
    return lt;
}

// A box counts when it is ordered on both axes; one with a coordinate that is
// not a number fails this.
bool is_measured(const Extents& box) { return box.min.x <= box.max.x && box.min.y <= box.max.y; }

// Grows `running` to cover `box`, which has been measured.
void unite(Extents& running, const Extents& box) {
    if (!is_measured(running)) {
        running = box;
        return;
    }
    running.min.x = std::fmin(running.min.x, box.min.x);
    running.min.y = std::fmin(running.min.y, box.min.y);
    running.max.x = std::fmax(running.max.x, box.max.x);
    running.max.y = std::fmax(running.max.y, box.max.y);
}

void shift(Vec3& p, Vec2 d) {
    p.x += d.x;
    p.y += d.y;
}

}  // namespace

// ---------------------------------------------------------------------------
// New drawings

Document::Document() {
    Layer defpoints = Layer::named("Defpoints");
    defpoints.plot = false;
    layers.push_back(Layer{});
    layers.push_back(std::move(defpoints));

    linetypes.push_back(linetype_record("ByBlock", ""));
    linetypes.push_back(linetype_record("ByLayer", ""));
    linetypes.push_back(linetype_record("Continuous", "Solid line"));

    text_styles.push_back(TextStyle::standard());
    dim_styles.push_back(DimStyle::standard());
    mleader_styles.push_back(MLeaderStyle::standard());
    table_styles.push_back(TableStyle::standard());
    mline_styles.push_back(MLineStyle::standard());

    layouts.push_back(DrawingLayout::named("Layout1", 1));
    layouts.push_back(DrawingLayout::named("Layout2", 2));

    scale_list = annotation_scales();
    raw_sections = make_shared_record<dxf_raw::RawSections>();
    image_cache = make_shared_record<ImageCache>();
}

Document Document::new_metric() {
    Document doc;
    doc.header = Header::metric_defaults();
    doc.scale_list = metric_annotation_scales();
    doc.dim_styles.push_back(DimStyle::iso25());

    MLeaderStyle mleader = MLeaderStyle::standard();
    mleader.arrow_size = 2.5;
    mleader.text_height = 2.5;
    mleader.landing_gap = 0.625;
    mleader.dogleg = 5.0;
    doc.mleader_styles = {std::move(mleader)};

    TableStyle table = TableStyle::standard();
    table.text_height = 2.5;
    table.margin = 1.0;
    doc.table_styles = {std::move(table)};

    doc.header.set_str("DIMSTYLE", "ISO-25");
    return doc;
}

// ---------------------------------------------------------------------------
// Placement and removal

std::expected<Handle, DocError> Document::add_entity(const Space& space, Common common, EntityKind kind) {
    // Everything that can fail is checked before anything changes, so a
    // failed placement uses up no handle and creates no layer.
    Store* target = store(space);
    if (target == nullptr) return std::unexpected(DocError::plain("no such space " + space_text(space)));
    // The all-ones seed cannot advance: giving it out would hand the same
    // handle to every later entity and overwrite the first of them.
    if (handle_seed == kExhaustedSeed)
        return std::unexpected(DocError::plain("the drawing has no free handles left"));

    Handle h{handle_seed};
    ++handle_seed;
    ensure_layer(common.layer);
    target->insert(Entity{h, std::move(common), std::move(kind)});
    return h;
}

std::expected<void, DocError> Document::load_entities(const Space& space, std::vector<Entity> entities) {
    Store* target = store(space);
    if (target == nullptr) return std::unexpected(DocError::plain("no such space " + space_text(space)));
    const std::size_t n = entities.size();
    if (n == 0) return {};

    // The layers in order of first use: each fixed block of entities lists
    // its own first uses, and the blocks are joined in order.
    constexpr std::size_t kBlock = 16384;
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    std::vector<std::vector<Name>> block_layers(blocks);
    std::vector<std::uint64_t> block_max(blocks, 0);
    // Equal names share one text, so a name is known by where its text lies.
    struct ByText {
        std::size_t operator()(const Name& n) const noexcept { return std::hash<const void*>{}(n.data()); }
    };
    tbb::parallel_for(std::size_t{0}, blocks, [&](std::size_t b) {
        std::unordered_set<Name, ByText> seen;
        std::uint64_t highest = 0;
        for (std::size_t i = b * kBlock, end = std::min(n, i + kBlock); i < end; ++i) {
            if (seen.insert(entities[i].common.layer).second) block_layers[b].push_back(entities[i].common.layer);
            highest = std::max(highest, entities[i].handle.value);
        }
        block_max[b] = highest;
    });
    std::unordered_set<Name, ByText> ensured;
    for (const auto& names : block_layers) {
        for (const Name& name : names) {
            if (ensured.insert(name).second) ensure_layer(name);
        }
    }
    const std::uint64_t highest = *std::max_element(block_max.begin(), block_max.end());
    // The seed only grows; past the all-ones handle nothing is left to give.
    if (highest >= handle_seed) handle_seed = highest == kExhaustedSeed ? kExhaustedSeed : highest + 1;

    if (target->len() == 0) {
        *target = Store::from_entities(std::move(entities));
    } else {
        for (Entity& e : entities) target->insert(std::move(e));
    }
    return {};
}

Store* Document::store_holding(Handle h) {
    return const_cast<Store*>(std::as_const(*this).store_holding(h));
}

const Store* Document::store_holding(Handle h) const {
    if (model.contains(h)) return &model;
    for (const DrawingLayout& layout : layouts)
        if (layout.entities.contains(h)) return &layout.entities;
    return nullptr;
}

std::optional<Shared<Entity>> Document::remove_entity(Handle h) {
    Store* holder = store_holding(h);
    if (holder == nullptr) return std::nullopt;
    return holder->remove(h);
}

std::expected<void, DocError> Document::retarget_reference(Handle h, std::string_view block,
                                                           const AttribShifts& shifts,
                                                           const geom::Affine2& transform, Vec2 point) {
    Store* holder = store_holding(h);
    if (holder == nullptr) return std::unexpected(DocError::no_such_entity(h));
    const Vec2 translation{transform.e, transform.f};
    holder->update(h, [&](Entity& entity) {
        auto* insert = get_if<Insert>(&entity.kind);
        if (insert == nullptr) return;
        insert->block = std::string(block);
        for (Attrib& attrib : insert->attribs) {
            auto found = shifts.find(text::ascii_upper(attrib.tag));
            if (found == shifts.end()) continue;
            const Vec2 d = transform.apply_linear(found->second) + translation - point;
            shift(attrib.text.insert, d);
            if (attrib.text.align_pt) shift(*attrib.text.align_pt, d);
            if (attrib.multiline) shift(attrib.multiline->mtext.insert, d);
        }
    });
    return {};
}

// ---------------------------------------------------------------------------
// Finding entities and spaces

const Entity* Document::entity(Handle h) const {
    if (const Shared<Entity>* e = model.get(h)) return e->get();
    for (const DrawingLayout& layout : layouts)
        if (const Shared<Entity>* e = layout.entities.get(h)) return e->get();
    return nullptr;
}

const Store* Document::store(const Space& space) const {
    const std::string* name = space.layout_name();
    if (name == nullptr) return &model;
    const DrawingLayout* layout = layout_exact(layouts, *name);
    return layout ? &layout->entities : nullptr;
}

Store* Document::store(const Space& space) {
    return const_cast<Store*>(std::as_const(*this).store(space));
}

std::optional<Space> Document::space_of(Handle h) const {
    if (model.contains(h)) return Space::model();
    for (const DrawingLayout& layout : layouts)
        if (layout.entities.contains(h)) return Space::paper(layout.name);
    return std::nullopt;
}

bool Document::is_shown(const Entity& entity) const {
    if (!entity.common.visible || is_hidden(entity.handle)) return false;
    const Layer* l = layer(entity.common.layer);
    return l == nullptr || (l->on && !l->frozen);
}

bool Document::counts_in_extents(const Entity& entity) const {
    if (!entity.common.visible || is_hidden(entity.handle)) return false;
    const Layer* l = layer(entity.common.layer);
    return l == nullptr || !l->frozen;
}

Extents Document::extents(const Space& space) const {
    Extents running = Extents::empty();
    const Store* s = store(space);
    if (s == nullptr) return running;
    const auto measure = [&](const Entity& entity, Extents& into, extents::BlockExtentsCache& cache) {
        if (!counts_in_extents(entity)) return;
        const Extents box = extents::reference_extents(*this, entity, 0, true, cache);
        if (is_measured(box)) unite(into, box);
    };
    // Large spaces are measured group by group on the work pool and the
    // group boxes joined in drawing order. Minimum and maximum give the same
    // box whatever the grouping, and where two values compare equal (0 and
    // -0) the later one wins either way, so the answer is the serial one.
    constexpr std::uint64_t kParallelMin = 8192;
    if (s->len() < kParallelMin) {
        extents::BlockExtentsCache cache;
        for (const Entity& entity : s->iter()) measure(entity, running, cache);
        return running;
    }
    const std::size_t group_count = s->groups().size();
    std::vector<Extents> parts(group_count, Extents::empty());
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, group_count), [&](const tbb::blocked_range<std::size_t>& r) {
        const Store::GroupList groups = s->groups();
        extents::BlockExtentsCache cache;
        for (std::size_t g = r.begin(); g != r.end(); ++g) {
            for (const Shared<Entity>& entity : groups[g]->entities) measure(*entity, parts[g], cache);
        }
    });
    for (const Extents& part : parts) {
        if (is_measured(part)) unite(running, part);
    }
    return running;
}

Extents Document::entity_extents(const Entity& entity, std::uint64_t depth) const {
    extents::BlockExtentsCache cache;
    return extents::reference_extents(*this, entity, depth, false, cache);
}

// ---------------------------------------------------------------------------
// Tables and blocks

const Layer* Document::layer(std::string_view name) const { return find_named(layers, name); }
const Linetype* Document::linetype(std::string_view name) const { return find_named(linetypes, name); }
const TextStyle* Document::text_style(std::string_view name) const { return find_named(text_styles, name); }
const DimStyle* Document::dim_style(std::string_view name) const { return find_named(dim_styles, name); }
const DrawingLayout* Document::layout(std::string_view name) const { return find_named(layouts, name); }

const MLineStyle* Document::mline_style(std::string_view name) const {
    return find_named(mline_styles, text::trim(name));
}

MLineStyle Document::current_mline_style() const {
    std::string_view wanted = "STANDARD";
    const HeaderValue* value = header.get("CMLSTYLE");
    if (value != nullptr)
        if (const auto* t = std::get_if<HeaderValue::Text>(&value->value)) wanted = t->value;
    if (const MLineStyle* style = mline_style(wanted)) return *style;
    if (const MLineStyle* style = find_named(mline_styles, "STANDARD")) return *style;
    return MLineStyle::standard();
}

bool Document::ensure_layer(std::string_view name) {
    if (layer(name) != nullptr) return false;
    layers.push_back(Layer::named(std::string(name)));
    return true;
}

Shared<Block> Document::find_block(std::string_view name) const {
    if (auto it = blocks.find(name); it != blocks.end()) return it->second;
    for (const auto& [key, block] : blocks)
        if (text::iequals(key, name)) return block;
    return nullptr;
}

std::expected<std::string, DocError> Document::unique_block_name(std::string_view prefix) const {
    constexpr std::uint64_t kLastCounter = 1'000'001;
    for (std::uint64_t n = 1; n <= kLastCounter; ++n) {
        std::string candidate = fmt::format("{}{}", prefix, n);
        if (!find_block(candidate)) return candidate;
    }
    return std::unexpected(DocError::plain(fmt::format(
        "every block name from `{0}1` to `{0}{1}` is in use; choose another prefix", prefix, kLastCounter)));
}

void Document::insert_block(Shared<Block> block) {
    std::string name = block->name;
    blocks.insert_or_assign(std::move(name), std::move(block));
}

std::optional<Shared<Block>> Document::remove_block(std::string_view name) {
    auto it = blocks.find(name);
    if (it == blocks.end()) return std::nullopt;
    Shared<Block> block = std::move(it->second);
    blocks.erase(it);
    return block;
}

std::vector<const DrawingLayout*> Document::layouts_in_order() const {
    std::vector<const DrawingLayout*> order;
    order.reserve(layouts.size());
    for (const DrawingLayout& layout : layouts) order.push_back(&layout);
    std::stable_sort(order.begin(), order.end(),
                     [](const DrawingLayout* a, const DrawingLayout* b) { return a->tab_order < b->tab_order; });
    if (active_layout) {
        auto active = std::find_if(order.begin(), order.end(), [&](const DrawingLayout* l) {
            return text::iequals(l->name, *active_layout);
        });
        if (active != order.end()) std::rotate(order.begin(), active, active + 1);
    }
    return order;
}

}  // namespace plandrix::doc
