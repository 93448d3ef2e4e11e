#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "doc/dim_style.hpp"
#include "doc/table_style.hpp"
#include "doc/text.hpp"
#include "engine/cmd/compare/export.hpp"

namespace plandrix::engine::cmd::compare {

namespace {

constexpr unsigned kRecolourDepthLimit = 15;
constexpr std::size_t kDefinitionCacheLimit = 10000;
constexpr std::array<std::string_view, 3> kDimColourVars{"DIMCLRD", "DIMCLRE", "DIMCLRT"};

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

doc::Handle take_handle(doc::Document& drawing) {
    const doc::Handle h{drawing.handle_seed};
    if (drawing.handle_seed != doc::Document::kExhaustedSeed) ++drawing.handle_seed;
    return h;
}

// The parts of a copy that tie it to objects that did not come along.
void cut_links(doc::EntityKind& kind) {
    if (doc::holds_alternative<doc::Hatch>(kind)) {
        auto* hatch = doc::get_if<doc::Hatch>(&kind);
        hatch->associative = false;
        for (doc::HatchLoop& loop : hatch->loops) loop.sources.clear();
    } else if (doc::holds_alternative<doc::Dimension>(kind)) {
        doc::get_if<doc::Dimension>(&kind)->assoc.clear();
    }
}

// The first free numbered name: candidate n from the counter of the key
// (1 by default) up to `size` + 1 whose upper-cased form `taken` does not
// hold; past that the larger of the counter and `size` + 2, untested. The
// counter moves past the number taken.
template <class Candidate, class Taken>
std::string numbered_name(RecolourContext& context, const std::pair<std::string, std::string>& key,
                          std::uint64_t size, Candidate candidate, Taken taken) {
    std::uint64_t& counter = context.counters.try_emplace(key, 1).first->second;
    std::uint64_t n = counter;
    while (n <= size + 1 && taken(candidate(n))) ++n;
    if (n > size + 1) n = std::max(counter, size + 2);
    counter = n + 1;
    return candidate(n);
}

std::unordered_set<std::string>& block_names(doc::Document& drawing, RecolourContext& context) {
    if (!context.block_names) {
        context.block_names.emplace();
        for (const auto& [name, block] : drawing.blocks) context.block_names->insert(doc::text::ascii_upper(name));
    }
    return *context.block_names;
}

bool begins_with_d(std::string_view name) {
    return name.size() >= 2 && name[0] == '*' && (name[1] == 'D' || name[1] == 'd');
}

void strip_attribs(std::vector<doc::Attrib>& attribs, const doc::Color& colour) {
    for (doc::Attrib& a : attribs) {
        a.props.color = colour;
        if (a.multiline) a.multiline->mtext.contents = strip_colour_codes(a.multiline->mtext.contents);
    }
}

// The group copy of a named style of one table, or none when the drawing
// has no style of that name.
template <class Style, class MakeCopy>
std::optional<std::string> style_copy(std::vector<Style>& styles, const std::string& name, const std::string& kind_word,
                                      const std::string& group, RecolourContext& context, MakeCopy make_copy) {
    const auto key = std::make_tuple(group, kind_word, doc::text::ascii_upper(name));
    if (const auto it = context.definitions.find(key); it != context.definitions.end()) return it->second;
    const auto found =
        std::find_if(styles.begin(), styles.end(), [&](const Style& s) { return doc::text::iequals(s.name, name); });
    if (found == styles.end()) return std::nullopt;
    const std::string base = fmt::format("COMPARE_{}_{}", group, name);
    const std::string copy_name = numbered_name(
        context, {kind_word, doc::text::ascii_upper(base)}, styles.size(),
        [&](std::uint64_t n) { return n == 1 ? base : fmt::format("{}_{}", base, n); },
        [&](const std::string& candidate) {
            return std::any_of(styles.begin(), styles.end(),
                               [&](const Style& s) { return doc::text::iequals(s.name, candidate); });
        });
    Style copy = make_copy(*found);
    copy.name = copy_name;
    styles.push_back(std::move(copy));
    context.definitions.emplace(key, copy_name);
    return copy_name;
}

doc::TableStyle recoloured_table_style(const doc::TableStyle& found) {
    doc::TableStyle copy;
    copy.text_height = found.text_height;
    copy.margin = found.margin;
    copy.title = found.title;
    copy.header = found.header;
    std::vector<std::string> names{"Title", "Header", "Data"};
    for (const doc::CellStyle& cs : found.cell_styles)
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return doc::text::iequals(n, cs.name); }))
            names.push_back(cs.name);
    for (const std::string& n : names) {
        doc::CellStyle cs = found.cell_style(n);
        cs.name = n;
        cs.text_color = doc::Color::by_block();
        cs.fill.reset();
        for (doc::CellBorder* b : {&cs.borders.top, &cs.borders.inside_h, &cs.borders.bottom, &cs.borders.left,
                                   &cs.borders.inside_v, &cs.borders.right})
            b->color = doc::Color::by_block();
        copy.cell_styles.push_back(std::move(cs));
    }
    return copy;
}

doc::DimStyle recoloured_dim_style(const doc::DimStyle& found) {
    doc::DimStyle copy = found;
    copy.dim_line_color = doc::Color::by_block();
    copy.ext_line_color = doc::Color::by_block();
    copy.text_color = doc::Color::by_block();
    return copy;
}

}  // namespace

std::string overlay_group(const doc::Color& colour) {
    if (colour == doc::Color::true_color(kCurrentColour)) return "CURRENT";
    if (colour == doc::Color::true_color(kComparedColour)) return "COMPARED";
    return "COMMON";
}

doc::Entity copy_entity(doc::Document& drawing, const doc::Entity& entity, const BlockRenames& renames) {
    doc::Entity copy = entity;
    copy.handle = take_handle(drawing);
    cut_links(copy.kind);
    retarget_block_reference(copy.kind, renames);
    return copy;
}

std::string strip_colour_codes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[i + 1];
        if (next == 'C' || next == 'c') {
            const std::size_t end = text.find(';', i + 2);
            if (end == std::string_view::npos) break;
            i = end;
            continue;
        }
        out += text[i];
        out += next;
        ++i;
    }
    return out;
}

std::optional<std::string> recolour_block(doc::Document& drawing, std::string_view name, const doc::Color& colour,
                                          RecolourContext& context, unsigned depth) {
    const std::string group = overlay_group(colour);
    const auto key = std::make_tuple(group, std::string("block"), doc::text::ascii_upper(name));
    if (const auto it = context.definitions.find(key); it != context.definitions.end()) return it->second;
    const doc::Shared<doc::Block> found = drawing.find_block(name);
    if (!found || found->xref_path) return std::nullopt;
    const std::uint64_t count = found->entities.len();
    if (depth > kRecolourDepthLimit || context.definitions.size() >= kDefinitionCacheLimit ||
        saturating_add(context.entity_total, count) > kBlockEntityBudget) {
        context.blocks_kept = true;
        return std::nullopt;
    }
    context.entity_total += count;

    std::unordered_set<std::string>& taken = block_names(drawing, context);
    const auto is_taken = [&](const std::string& candidate) { return taken.contains(doc::text::ascii_upper(candidate)); };
    std::string copy_name;
    if (found->anonymous && begins_with_d(found->name)) {
        copy_name = numbered_name(
            context, {"block", "*D"}, drawing.blocks.size(), [](std::uint64_t n) { return fmt::format("*D{}", n); },
            is_taken);
    } else {
        const std::size_t stars = found->name.find_first_not_of('*');
        const std::string bare = stars == std::string::npos ? std::string() : found->name.substr(stars);
        const std::string base = fmt::format("COMPARE_{}_{}", group, bare);
        copy_name = numbered_name(
            context, {"block", doc::text::ascii_upper(base)}, drawing.blocks.size(),
            [&](std::uint64_t n) { return n == 1 ? base : fmt::format("{}_{}", base, n); }, is_taken);
    }
    taken.insert(doc::text::ascii_upper(copy_name));
    context.definitions.emplace(key, copy_name);

    // Hold the name while the contents are copied, so that a block that
    // names itself finds the copy under way.
    drawing.insert_block(doc::make_shared_record<doc::Block>(doc::Block::named(copy_name)));
    doc::Block copy = *found;
    copy.name = copy_name;
    copy.anonymous = begins_with_d(copy_name);
    copy.entities = doc::Store();
    for (const doc::Entity& e : found->entities.iter()) {
        doc::Entity child = e;
        child.handle = take_handle(drawing);
        cut_links(child.kind);
        recolour_entity(drawing, child, colour, context, depth + 1);
        copy.entities.insert(std::move(child));
    }
    drawing.insert_block(doc::make_shared_record<doc::Block>(std::move(copy)));
    return copy_name;
}

void recolour_entity(doc::Document& drawing, doc::Entity& entity, const doc::Color& colour, RecolourContext& context,
                     unsigned depth) {
    entity.common.color = colour;
    const std::string group = overlay_group(colour);
    doc::EntityKind& kind = entity.kind;
    if (doc::holds_alternative<doc::Insert>(kind)) {
        strip_attribs(doc::get_if<doc::Insert>(&kind)->attribs, colour);
    } else if (doc::holds_alternative<doc::MLeader>(kind)) {
        auto* ml = doc::get_if<doc::MLeader>(&kind);
        if (ml->block) strip_attribs(ml->block->attribs, colour);
        if (ml->text) ml->text->contents = strip_colour_codes(ml->text->contents);
    } else if (doc::holds_alternative<doc::MText>(kind)) {
        auto* mt = doc::get_if<doc::MText>(&kind);
        mt->contents = strip_colour_codes(mt->contents);
    } else if (doc::holds_alternative<doc::AttDef>(kind)) {
        auto* ad = doc::get_if<doc::AttDef>(&kind);
        if (ad->multiline) ad->multiline->mtext.contents = strip_colour_codes(ad->multiline->mtext.contents);
    } else if (doc::holds_alternative<doc::Dimension>(kind)) {
        auto* dim = doc::get_if<doc::Dimension>(&kind);
        for (std::string_view var : kDimColourVars) {
            const auto field = doc::DimStyle::field_key(var);
            std::erase_if(dim->overrides, [&](const auto& item) {
                return doc::text::iequals(item.first, var) ||
                       (field && doc::DimStyle::field_key(item.first) == field);
            });
        }
        for (std::string_view var : kDimColourVars) dim->overrides[std::string(var)] = doc::Color::by_block().serialize();
    } else if (doc::holds_alternative<doc::MLine>(kind)) {
        auto* ml = doc::get_if<doc::MLine>(&kind);
        for (doc::MLineElement& el : ml->def.elements) el.color = doc::Color::by_block();
        ml->def.fill.reset();
    } else if (doc::holds_alternative<doc::Hatch>(kind)) {
        auto* hatch = doc::get_if<doc::Hatch>(&kind);
        if (hatch->gradient) hatch->gradient->color1 = hatch->gradient->color2 = colour;
        hatch->background.reset();
    } else if (doc::holds_alternative<doc::Table>(kind)) {
        auto* table = doc::get_if<doc::Table>(&kind);
        for (auto& row : table->cells)
            for (doc::TableCell& cell : row) cell.text = strip_colour_codes(cell.text);
        if (auto name = style_copy(drawing.table_styles, table->style, "table style", group, context,
                                   &recoloured_table_style))
            table->style = *name;
    } else if (doc::holds_alternative<doc::Tolerance>(kind)) {
        auto* tol = doc::get_if<doc::Tolerance>(&kind);
        if (auto name = style_copy(drawing.dim_styles, tol->style, "dimension style", group, context,
                                   &recoloured_dim_style))
            tol->style = *name;
    }

    if (const auto* dim = doc::get_if<doc::Dimension>(&std::as_const(kind)); dim != nullptr && dim->block) {
        const std::string old = *dim->block;
        doc::get_if<doc::Dimension>(&kind)->block = recolour_block(drawing, old, colour, context, depth);
    } else if (const auto* ml = doc::get_if<doc::MLeader>(&std::as_const(kind)); ml != nullptr && ml->block) {
        const std::string old = ml->block->block;
        if (auto name = recolour_block(drawing, old, colour, context, depth))
            doc::get_if<doc::MLeader>(&kind)->block->block = *name;
    } else if (const auto* insert = doc::get_if<doc::Insert>(&std::as_const(kind))) {
        const std::string old = insert->block;
        if (auto name = recolour_block(drawing, old, colour, context, depth))
            doc::get_if<doc::Insert>(&kind)->block = *name;
    }
}

}  // namespace plandrix::engine::cmd::compare
