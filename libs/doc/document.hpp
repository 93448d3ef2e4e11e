#pragma once

// One open drawing: its tables and styles, the entities of model space and of
// each paper-space layout, the block definitions, the header variables and
// the handle seed.
//
// A document is held shared by the session and copied on its first write, so
// copying one must be cheap: the stores share their entity groups and index
// shards, the block definitions, the raw DXF record and the image data are
// shared records, and only the tables and small lists are copied.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/anno_scale.hpp"
#include "doc/cow.hpp"
#include "doc/dim_style.hpp"
#include "doc/entity.hpp"
#include "doc/error.hpp"
#include "doc/extents.hpp"
#include "doc/handle.hpp"
#include "doc/header.hpp"
#include "doc/kept_payloads.hpp"
#include "doc/layer_state.hpp"
#include "doc/linetype.hpp"
#include "doc/mline_style.hpp"
#include "doc/parametric.hpp"
#include "doc/plot_style.hpp"
#include "doc/raw_sections.hpp"
#include "doc/refedit.hpp"
#include "doc/space.hpp"
#include "doc/store.hpp"
#include "doc/table_style.hpp"
#include "doc/tables.hpp"
#include "doc/vec.hpp"
#include "doc/views.hpp"
#include "geom/affine.hpp"

namespace plandrix::doc {

// The pixels of one decoded raster image file, shared by reference between
// the document's image cache and everything that paints it.
struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Width × height pixels of red, green, blue and alpha bytes, rows from
    // the top down.
    std::vector<std::uint8_t> pixels;
    // The colour bytes are already multiplied by alpha (never so for a
    // decoded file).
    bool premultiplied = false;
};
// Decoded images by the path text exactly as image entities store it.
using ImageCache = std::map<std::string, Shared<DecodedImage>, std::less<>>;
// Block definitions by name, in byte order of the names.
using BlockMap = std::map<std::string, Shared<Block>, std::less<>>;
// Attribute displacements by upper-cased attribute tag.
using AttribShifts = std::map<std::string, Vec2, std::less<>>;

struct AnnotationVisibility;  // doc/annotation.hpp

class Document {
public:
    // Table entries are found ignoring ASCII case; where two match, the first
    // in table order wins.
    std::vector<Layer> layers;
    std::vector<Linetype> linetypes;
    std::vector<TextStyle> text_styles;
    std::vector<DimStyle> dim_styles;
    std::vector<MLeaderStyle> mleader_styles;
    std::vector<TableStyle> table_styles;
    std::vector<MLineStyle> mline_styles;
    // The entities of model space, in drawing order.
    Store model;
    // The paper-space layouts, each with its own store.
    std::vector<DrawingLayout> layouts;
    std::vector<NamedView> views;
    std::vector<VportConfig> vport_configs;
    std::vector<Ucs> ucss;
    std::vector<LayerState> layer_states;
    std::vector<ObjectGroup> groups;
    std::vector<PlotStyleTable> plot_style_tables;
    std::vector<Constraint> constraints;
    Parametric parametric;
    // The drawing's annotation scales, in list order.
    std::vector<AnnoScale> scale_list;
    std::vector<std::string> string_list;
    // The layout that `layouts_in_order` puts first.
    std::optional<std::string> active_layout;
    // Present while a block reference is edited in place.
    std::optional<RefEditState> refedit;
    // What a DXF reader kept because the document does not model it.
    Shared<dxf_raw::RawSections> raw_sections;
    // Payload texts a read refused, written back while their member stays
    // as read; empty for almost every drawing.
    Shared<KeptPayloads> kept_payloads;
    // The decoded pictures of the files image entities name; part of the
    // model, so an undo step brings back the cache that went with it.
    Shared<ImageCache> image_cache;
    Header header;
    BlockMap blocks;
    // The next handle that `add_entity` gives out; it only grows.
    std::uint64_t handle_seed = kFirstHandle;
    // Entities that are neither drawn, picked nor counted in extents.
    std::set<Handle> hidden;
    std::set<std::string> string_set;
    // Write each text style's font as the TrueType file it maps to.
    bool fonts_as_files = false;
    // Reading notes of the file this document was opened from, in the order
    // they were met (the DWG converter's or SVG reader's lines).
    std::vector<std::string> warnings;
    // Records a DXF read could not use, counted per section name.
    std::map<std::string, std::uint64_t> left_out;

    // The first handle of a new drawing.
    static constexpr std::uint64_t kFirstHandle = 256;
    // A seed holding this value has no handle left to give.
    static constexpr std::uint64_t kExhaustedSeed = ~std::uint64_t{0};

    // A new imperial drawing: layers "0" and "Defpoints", the linetypes
    // ByBlock, ByLayer and Continuous, the Standard styles, the layouts
    // Layout1 and Layout2, the full annotation scale list, an empty header
    // (callers that want the imperial header set install it) and handle seed
    // 256.
    Document();
    // A new metric drawing: the imperial drawing with the metric header set,
    // the metric scale list, millimetre multileader and table styles, and
    // "ISO-25" after "Standard" as the current dimension style.
    static Document new_metric();

    // Placement and removal.

    // Adds an entity to model space or a layout's paper space under the next
    // handle, creating its layer when no layer of that name (ignoring ASCII
    // case) exists. Fails, leaving the drawing unchanged, when the space
    // names no layout ("no such space Paper(\"A1\")") or when the handle seed
    // is used up.
    std::expected<Handle, DocError> add_entity(const Space& space, Common common, EntityKind kind);
    // Puts ready entities (a file reader's, with their own handles) into a
    // space in the given order: an empty space is built at once and in
    // parallel (`Store::from_entities`), a space that holds entities takes
    // them as `Store::insert` would. Creates the layers they name that do not
    // exist (ignoring ASCII case), in order of first use, and moves the
    // handle seed past the highest handle. Fails, leaving the drawing
    // unchanged, when the space names no layout.
    std::expected<void, DocError> load_entities(const Space& space, std::vector<Entity> entities);
    // Takes the entity out of the space that holds it; none when no space
    // does. Block definitions are not searched.
    std::optional<Shared<Entity>> remove_entity(Handle h);
    // Applies `change` to the entity in the space that holds it (model space
    // first, then each layout in list order), copying shared records first.
    template <class F>
    std::expected<void, DocError> update_entity(Handle h, F&& change) {
        Store* store = store_holding(h);
        if (store == nullptr) return std::unexpected(DocError::no_such_entity(h));
        store->update(h, std::forward<F>(change));
        return {};
    }
    // Edit access by handle: the one way commands change a single existing
    // entity in place. `entity_for_edit` runs `edit` once on the entity with
    // that handle wherever it is stored (model space, then each layout in
    // list order, then each block definition in name order), after making
    // the block record, the entity's group and the entity record private to
    // this document, so that a snapshot sharing them keeps the old entity.
    // The handle, space and place in the drawing order stay; the kind is not
    // checked (an edit that meets a kind it does not handle changes nothing).
    // Fails with "no such entity" and runs nothing when no store holds it.
    template <class F>
    std::expected<void, DocError> entity_for_edit(Handle h, F&& edit) {
        Store* holder = store_for_edit(h);
        if (holder == nullptr) return std::unexpected(DocError::no_such_entity(h));
        holder->update(h, std::forward<F>(edit));
        return {};
    }
    // The store holding the handle, writable (a block definition holding it
    // made private first); null when none holds it.
    Store* store_for_edit(Handle h);
    // Replaces the entity's geometry, keeping its handle and common
    // properties.
    std::expected<void, DocError> replace_geometry(Handle h, EntityKind kind);
    // Points the block reference `h` at `block` and moves each of its
    // attributes whose upper-cased tag is in `shifts` by the linear part of
    // `transform` applied to the shift, plus its translation, minus `point`.
    // An entity of another kind is left as it is; fails only when no space
    // holds the handle.
    std::expected<void, DocError> retarget_reference(Handle h, std::string_view block,
                                                     const AttribShifts& shifts,
                                                     const geom::Affine2& transform, Vec2 point);

    // Finding entities and spaces.

    // The entity, from model space or a layout; null when neither holds it.
    // Valid until the document is next changed.
    const Entity* entity(Handle h) const;
    // The store of a space; null for a layout that does not exist (the first
    // layout of exactly that name otherwise).
    const Store* store(const Space& space) const;
    Store* store(const Space& space);
    // The space that holds the handle: model space first, then the layouts in
    // list order.
    std::optional<Space> space_of(Handle h) const;
    bool is_hidden(Handle h) const { return hidden.contains(h); }
    // Visible, on a layer that is on and thawed (or on no existing layer), and
    // not hidden: what picking, snapping and selection offer.
    bool is_shown(const Entity& entity) const;
    // As `is_shown`, except that layers that are off still count.
    bool counts_in_extents(const Entity& entity) const;
    // The box of the entities of a space that count; the empty box when none
    // counts or the space names no layout.
    Extents extents(const Space& space) const;
    // The box of one entity at block nesting `depth`, entities inside blocks
    // on layers that are off left out; the empty box when nothing of it can
    // be measured.
    Extents entity_extents(const Entity& entity, std::uint64_t depth = 0) const;
    // Whether and at what ratio the current annotation scale shows the
    // entity: as stored when it carries no annotation scales or is of a kind
    // that has none; at ratio 1 in a layout's paper space; at the current
    // ratio when one of its scales matches it; otherwise hidden when
    // ANNOALLVISIBLE is 0, else shown at its first scale's ratio.
    AnnotationVisibility annotation_visibility(const Entity& entity) const;

    // Tables and blocks. Each table lookup answers the first entry whose name
    // matches ignoring ASCII case, or null; the pointer is valid until the
    // table is next changed.

    const Layer* layer(std::string_view name) const;
    const Linetype* linetype(std::string_view name) const;
    const TextStyle* text_style(std::string_view name) const;
    const DimStyle* dim_style(std::string_view name) const;
    const DrawingLayout* layout(std::string_view name) const;
    // The name is trimmed of white space first.
    const MLineStyle* mline_style(std::string_view name) const;
    // The style CMLSTYLE names, else STANDARD, else the built-in STANDARD.
    MLineStyle current_mline_style() const;
    // Appends a default layer of that name unless one matches ignoring ASCII
    // case; true when it did.
    bool ensure_layer(std::string_view name);
    // Puts saved layer records back: each replaces, whole and with its own
    // spelling of the name, the layer whose name matches it ignoring ASCII
    // case. Records of layers the drawing no longer has are skipped (a
    // restore never creates layers); layers the list lacks stay as they are.
    void apply_layer_state(const std::vector<Layer>& saved);

    // The block of exactly that name, else the first in name order that
    // matches ignoring ASCII case; null when none does.
    Shared<Block> find_block(std::string_view name) const;
    // The prefix followed by the first counter 1, 2, 3 … that names no block
    // (as `find_block` finds them); fails when every counter up to 1,000,001
    // is taken.
    std::expected<std::string, DocError> unique_block_name(std::string_view prefix) const;
    // Puts the block under its name, replacing a block of exactly that name.
    void insert_block(Shared<Block> block);
    // Takes out the block of exactly that name; none when there is none.
    std::optional<Shared<Block>> remove_block(std::string_view name);
    // The layouts by tab order (ties in list order), the active layout first.
    std::vector<const DrawingLayout*> layouts_in_order() const;

private:
    // The store of model space or the first layout that holds the handle.
    Store* store_holding(Handle h);
    const Store* store_holding(Handle h) const;
};

}  // namespace plandrix::doc
