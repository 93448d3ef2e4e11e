#include "engine/audit.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "doc/cow.hpp"
#include "doc/entity_json.hpp"
#include "doc/text.hpp"

namespace plandrix::engine {

using doc::Document;
using doc::Entity;
using doc::Handle;

namespace {

std::string hex(std::uint64_t v) { return Handle{v}.to_hex(); }

std::string in_quotes(std::string_view s) { return fmt::format("\"{}\"", s); }

// Names compared ignoring ASCII case. Lookups of the exact spelling are
// cached, so that a drawing of a million objects on a few layers folds each
// spelling once.
class NameSet {
public:
    NameSet() = default;
    template <class Table, class Name>
    NameSet(const Table& table, Name name_of) {
        for (const auto& entry : table) add(name_of(entry));
    }
    // True when the name was not yet in the set.
    bool add(std::string_view name) {
        cache_.clear();
        return folded_.insert(doc::text::ascii_lower(name)).second;
    }
    bool contains(std::string_view name) const {
        const auto it = cache_.find(std::string(name));
        if (it != cache_.end()) return it->second;
        const bool found = folded_.contains(doc::text::ascii_lower(name));
        cache_.emplace(std::string(name), found);
        return found;
    }

private:
    std::unordered_set<std::string> folded_;
    mutable std::unordered_map<std::string, bool> cache_;
};

bool is_blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

const doc::Store* space_store(const Document& doc, const audit::AuditSpace& space) {
    if (std::holds_alternative<audit::AuditSpace::Model>(space.value)) return &doc.model;
    if (const auto* l = std::get_if<audit::AuditSpace::Layout>(&space.value))
        return l->position < doc.layouts.size() ? &doc.layouts[l->position].entities : nullptr;
    const auto it = doc.blocks.find(std::get<audit::AuditSpace::Block>(space.value).name);
    return it == doc.blocks.end() ? nullptr : &it->second->entities;
}

doc::Store* space_store_for_edit(Document& doc, const audit::AuditSpace& space) {
    if (std::holds_alternative<audit::AuditSpace::Model>(space.value)) return &doc.model;
    if (const auto* l = std::get_if<audit::AuditSpace::Layout>(&space.value))
        return l->position < doc.layouts.size() ? &doc.layouts[l->position].entities : nullptr;
    const auto it = doc.blocks.find(std::get<audit::AuditSpace::Block>(space.value).name);
    return it == doc.blocks.end() ? nullptr : &doc::make_mut(it->second).entities;
}

// Every record of a store in drawing order, with its shared pointer.
template <class F>
void for_each_record(const doc::Store& store, F&& visit) {
    for (const auto& group : store.groups())
        for (const doc::Shared<Entity>& record : group->entities) visit(record);
}

template <class F>
void for_each_object(const Document& doc, F&& visit) {
    for (const audit::AuditSpace& space : audit::spaces(doc))
        if (const doc::Store* store = space_store(doc, space))
            for_each_record(*store, [&](const doc::Shared<Entity>& r) { visit(space, *r); });
}

std::unordered_set<std::uint64_t> all_handles(const Document& doc) {
    std::unordered_set<std::uint64_t> handles;
    for_each_object(doc, [&](const audit::AuditSpace&, const Entity& e) { handles.insert(e.handle.value); });
    return handles;
}

// ---------------------------------------------------------------------------
// Families 1 to 6: tables and header

void missing_table_entries(Document& doc, std::vector<AuditIssue>& out) {
    const auto note = [&](std::string_view kind, std::string_view name) {
        out.push_back(AuditIssue::make("missingTableEntry", "tables", std::nullopt,
                                       fmt::format("the {} {} is missing", kind, in_quotes(name)),
                                       "recreated with default properties"));
    };
    if (doc.layer("0") == nullptr) {
        note("layer", "0");
        doc.layers.insert(doc.layers.begin(), doc::Layer{});
    }
    const std::pair<const char*, const char*> linetypes[] = {
        {"ByBlock", ""}, {"ByLayer", ""}, {"Continuous", "Solid line"}};
    for (const auto& [name, description] : linetypes) {
        if (doc.linetype(name) != nullptr) continue;
        note("linetype", name);
        doc.linetypes.push_back(doc::Linetype{name, description, {}});
    }
    if (doc.text_style("Standard") == nullptr) {
        note("text style", "Standard");
        doc.text_styles.insert(doc.text_styles.begin(), doc::TextStyle::standard());
    }
    if (doc.dim_style("Standard") == nullptr) {
        note("dimension style", "Standard");
        doc.dim_styles.insert(doc.dim_styles.begin(), doc::DimStyle::standard());
    }
    const auto has = [](const auto& table) {
        return std::any_of(table.begin(), table.end(), [](const auto& s) { return doc::text::iequals(s.name, "Standard"); });
    };
    if (!has(doc.mleader_styles)) {
        note("multileader style", "Standard");
        doc.mleader_styles.insert(doc.mleader_styles.begin(), doc::MLeaderStyle::standard());
    }
    if (!has(doc.table_styles)) {
        note("table style", "Standard");
        doc::TableStyle style;
        style.cell_styles.clear();
        doc.table_styles.insert(doc.table_styles.begin(), std::move(style));
    }
}

void layer_linetypes(Document& doc, std::vector<AuditIssue>& out) {
    const NameSet linetypes(doc.linetypes, [](const doc::Linetype& l) -> std::string_view { return l.name; });
    for (doc::Layer& layer : doc.layers) {
        if (!layer.linetype.empty() && linetypes.contains(layer.linetype)) continue;
        out.push_back(AuditIssue::make(
            "missingLinetype", "tables", std::nullopt,
            fmt::format("layer {} uses linetype {}, which doesn't exist", in_quotes(layer.name), in_quotes(layer.linetype)),
            "set to Continuous"));
        layer.linetype = "Continuous";
    }
}

void style_text_styles(Document& doc, std::vector<AuditIssue>& out) {
    const NameSet text_styles(doc.text_styles, [](const doc::TextStyle& s) -> std::string_view { return s.name; });
    const auto check = [&](const char* what, auto& table) {
        for (auto& style : table) {
            if (text_styles.contains(style.text_style)) continue;
            out.push_back(AuditIssue::make("missingTextStyle", "tables", std::nullopt,
                                           fmt::format("{} {} uses text style {}, which doesn't exist", what,
                                                       in_quotes(style.name), in_quotes(style.text_style)),
                                           "set to Standard"));
            style.text_style = "Standard";
        }
    };
    check("dimension style", doc.dim_styles);
    check("multileader style", doc.mleader_styles);
}

void current_settings(Document& doc, std::vector<AuditIssue>& out) {
    const auto scan = [](const auto& table) {
        return [&table](std::string_view name) {
            return std::any_of(table.begin(), table.end(), [&](const auto& s) { return doc::text::iequals(s.name, name); });
        };
    };
    const struct {
        const char* variable;
        const char* kind;
        const char* fallback;
        std::function<bool(std::string_view)> exists;
    } rows[] = {
        {"CLAYER", "layer", "0", [&](std::string_view n) { return doc.layer(n) != nullptr; }},
        {"CELTYPE", "linetype", "ByLayer", [&](std::string_view n) { return doc.linetype(n) != nullptr; }},
        {"TEXTSTYLE", "text style", "Standard", [&](std::string_view n) { return doc.text_style(n) != nullptr; }},
        {"DIMSTYLE", "dimension style", "Standard", [&](std::string_view n) { return doc.dim_style(n) != nullptr; }},
        {"CMLEADERSTYLE", "multileader style", "Standard", scan(doc.mleader_styles)},
        {"CTABLESTYLE", "table style", "Standard", scan(doc.table_styles)},
    };
    for (const auto& row : rows) {
        const doc::HeaderValue* value = doc.header.get(row.variable);
        if (value == nullptr) continue;
        std::string shown;
        if (const auto* text = std::get_if<doc::HeaderValue::Text>(&value->value)) {
            if (row.exists(text->value)) continue;
            shown = in_quotes(text->value);
        } else {
            shown = "a value that is not a name";
        }
        out.push_back(AuditIssue::make(
            "missingCurrent", "header", std::nullopt,
            fmt::format("the current {} ({}) is {}, which doesn't exist", row.kind, row.variable, shown),
            fmt::format("set to {}", row.fallback)));
        doc.header.set_str(row.variable, row.fallback);
    }
}

void handle_seed(Document& doc, std::vector<AuditIssue>& out) {
    std::optional<std::uint64_t> largest;
    for_each_object(doc, [&](const audit::AuditSpace&, const Entity& e) {
        if (!largest || e.handle.value > *largest) largest = e.handle.value;
    });
    if (!largest || *largest < doc.handle_seed) return;
    out.push_back(AuditIssue::make(
        "handseed", "header", std::nullopt,
        fmt::format("the next handle ({}) is not above the largest one in use ({})", hex(doc.handle_seed), hex(*largest)),
        "moved past it"));
    doc.handle_seed = *largest == Document::kExhaustedSeed ? Document::kExhaustedSeed : *largest + 1;
}

// ---------------------------------------------------------------------------
// Families 7 to 9: geometry and handles, missing blocks, missing layers

std::optional<const char*> geometry_problem(const Entity& e) {
    if (!doc::entity_all_finite(e)) return "has infinite or undefined numbers";
    if (const auto* line = doc::get_if<doc::Line>(&e.kind))
        if (line->a.x == line->b.x && line->a.y == line->b.y && line->a.z == line->b.z) return "has zero length";
    if (const auto* c = doc::get_if<doc::Circle>(&e.kind))
        if (c->radius <= 0.0) return "has no radius";
    if (const auto* a = doc::get_if<doc::Arc>(&e.kind))
        if (a->radius <= 0.0) return "has no radius";
    if (const auto* el = doc::get_if<doc::Ellipse>(&e.kind)) {
        const double len = std::sqrt(el->major.x * el->major.x + el->major.y * el->major.y + el->major.z * el->major.z);
        if (len == 0.0 || el->ratio <= 0.0) return "has no size";
    }
    return std::nullopt;
}

std::string object_message(const Entity& e, std::string_view problem) {
    return fmt::format("{} {}", e.kind.display_name(), problem);
}

// Applies a space's edits; a renumbering that found no free handle changes
// the fix text of its finding.
void apply_with_findings(Document& doc, const audit::AuditSpace& space, const std::vector<audit::SpaceEdit>& edits,
                         const std::vector<std::size_t>& finding_of_edit, std::vector<AuditIssue>& out) {
    if (edits.empty()) return;
    const std::vector<bool> applied = audit::apply_space_edits(doc, space, edits);
    for (std::size_t i = 0; i < edits.size(); ++i)
        if (!applied[i] && edits[i].kind == audit::SpaceEdit::Kind::Renumber)
            out[finding_of_edit[i]].fix = "left as it was: no free handle is left";
}

void geometry_and_handles(Document& doc, std::vector<AuditIssue>& out) {
    std::unordered_set<std::uint64_t> seen;
    for (const audit::AuditSpace& space : audit::spaces(doc)) {
        const doc::Store* store = space_store(doc, space);
        if (store == nullptr) continue;
        const std::string location = audit::space_location(doc, space);
        std::vector<audit::SpaceEdit> edits;
        std::vector<std::size_t> finding_of_edit;
        for_each_record(*store, [&](const doc::Shared<Entity>& record) {
            const Entity& e = *record;
            if (const auto problem = geometry_problem(e)) {
                out.push_back(AuditIssue::for_object("invalidGeometry", location, e.handle, object_message(e, *problem),
                                                     "removed"));
                edits.push_back({audit::SpaceEdit::Kind::Remove, record, std::nullopt});
                finding_of_edit.push_back(out.size() - 1);
                return;
            }
            const char* problem = nullptr;
            if (e.handle.value == 0) problem = "has no handle";
            else if (!seen.insert(e.handle.value).second) problem = "has the same handle as another object";
            if (problem == nullptr) return;
            out.push_back(AuditIssue::for_object("duplicateHandle", location, e.handle, object_message(e, problem),
                                                 "given a new handle"));
            edits.push_back({audit::SpaceEdit::Kind::Renumber, record, std::nullopt});
            finding_of_edit.push_back(out.size() - 1);
        });
        apply_with_findings(doc, space, edits, finding_of_edit, out);
    }
}

void missing_blocks(Document& doc, std::vector<AuditIssue>& out) {
    std::map<std::string, std::size_t> missing;
    std::unordered_map<std::string, bool> known;  // by exact spelling
    for_each_object(doc, [&](const audit::AuditSpace&, const Entity& e) {
        const auto* ref = doc::get_if<doc::Insert>(&e.kind);
        if (ref == nullptr) return;
        auto [it, fresh] = known.try_emplace(ref->block, false);
        if (fresh) it->second = doc.find_block(ref->block) != nullptr;
        if (!it->second) ++missing[ref->block];
    });
    for (const auto& [name, count] : missing) {
        out.push_back(AuditIssue::make(
            "missingBlock", "tables", std::nullopt,
            fmt::format("{} block reference{} to {}, which has no definition", count, count == 1 ? "" : "s", in_quotes(name)),
            "created an empty block definition"));
        doc.insert_block(doc::make_shared_record<doc::Block>(doc::Block::named(name)));
    }
}

void missing_layers(Document& doc, std::vector<AuditIssue>& out) {
    NameSet layers(doc.layers, [](const doc::Layer& l) -> std::string_view { return l.name; });
    std::vector<std::string> recorded;
    std::unordered_set<std::string> met;  // exact spellings already looked at
    for_each_object(doc, [&](const audit::AuditSpace&, const Entity& e) {
        const std::string& name = e.common.layer;
        if (!met.insert(name).second || is_blank(name)) return;
        if (layers.add(name)) recorded.push_back(name);
    });
    for (const std::string& name : recorded) {
        out.push_back(AuditIssue::make("missingLayer", "tables", std::nullopt,
                                       fmt::format("layer {} is used by objects but doesn't exist", in_quotes(name)),
                                       "created with default properties"));
        doc.layers.push_back(doc::Layer::named(name));
    }
}

// ---------------------------------------------------------------------------
// Families 10 to 14: references, their summary, block cycles, groups and
// constraints

// (kind word, name as written) → count and location of the first object.
using Tally = std::map<std::pair<std::string, std::string>, std::pair<std::size_t, std::string>>;

struct ReferenceTables {
    NameSet layers, linetypes, text_styles, dim_styles, mleader_styles, table_styles;
};

void note(Tally& tally, const std::string& location, std::string_view kind, std::string_view name) {
    auto [it, fresh] = tally.try_emplace({std::string(kind), std::string(name)}, 0, location);
    ++it->second.first;
}

bool ensure_style(const NameSet& table, Tally& tally, const std::string& location, std::string_view kind,
                  std::string& name) {
    if (table.contains(name)) return false;
    note(tally, location, kind, name);
    name = "Standard";
    return true;
}

// Checks one object's references on a copy made only when something must
// change; the copy, when made, is what the space gets back.
std::optional<Entity> fix_references(const Document& doc, const Entity& e, const ReferenceTables& t,
                                     const std::unordered_set<std::uint64_t>& handles, const std::string& location,
                                     Tally& tally, std::vector<AuditIssue>& out) {
    std::optional<Entity> copy;
    const auto mut = [&]() -> Entity& {
        if (!copy) copy = e;
        return *copy;
    };
    if (is_blank(e.common.layer)) {
        note(tally, location, "layer", "");
        mut().common.layer = "0";
    }
    {
        const std::string& lt = e.common.linetype;
        if (!doc::text::iequals(lt, "ByLayer") && !doc::text::iequals(lt, "ByBlock") && !t.linetypes.contains(lt)) {
            note(tally, location, "linetype", lt);
            mut().common.linetype = "ByLayer";
        }
    }
    // `style_of` gives the style name of a const entity for reading and of
    // the copy for writing.
    const auto text_style = [&](auto style_of) {
        if (t.text_styles.contains(style_of(e))) return;
        ensure_style(t.text_styles, tally, location, "text style", style_of(mut()));
    };
    if (doc::get_if<doc::Text>(&e.kind) != nullptr) {
        text_style([](auto& x) -> auto& { return doc::get<doc::Text>(x.kind).style; });
    } else if (doc::get_if<doc::MText>(&e.kind) != nullptr) {
        text_style([](auto& x) -> auto& { return doc::get<doc::MText>(x.kind).style; });
    } else if (doc::get_if<doc::AttDef>(&e.kind) != nullptr) {
        text_style([](auto& x) -> auto& { return doc::get<doc::AttDef>(x.kind).text.style; });
    } else if (const auto* ref = doc::get_if<doc::Insert>(&e.kind)) {
        for (std::size_t i = 0; i < ref->attribs.size(); ++i)
            text_style([i](auto& x) -> auto& { return doc::get<doc::Insert>(x.kind).attribs[i].text.style; });
    } else if (const auto* dim = doc::get_if<doc::Dimension>(&e.kind)) {
        if (!t.dim_styles.contains(dim->style))
            ensure_style(t.dim_styles, tally, location, "dimension style", doc::get<doc::Dimension>(mut().kind).style);
        if (dim->block && doc.find_block(*dim->block) == nullptr) {
            out.push_back(AuditIssue::for_object("missingBlock", location, e.handle,
                                                 fmt::format("dimension's block {} doesn't exist", in_quotes(*dim->block)),
                                                 "the dimension draws itself again"));
            doc::get<doc::Dimension>(mut().kind).block.reset();
        }
        const auto dangling = [&](const doc::DimAssoc& a) { return !handles.contains(a.handle.value); };
        if (std::any_of(dim->assoc.begin(), dim->assoc.end(), dangling)) {
            std::erase_if(doc::get<doc::Dimension>(mut().kind).assoc, dangling);
            out.push_back(AuditIssue::for_object("danglingReference", location, e.handle,
                                                 "dimension is associated with an object that doesn't exist",
                                                 "association removed"));
        }
    } else if (const auto* leader = doc::get_if<doc::Leader>(&e.kind)) {
        if (!t.dim_styles.contains(leader->style))
            ensure_style(t.dim_styles, tally, location, "dimension style", doc::get<doc::Leader>(mut().kind).style);
    } else if (const auto* ml = doc::get_if<doc::MLeader>(&e.kind)) {
        if (ml->text && !t.text_styles.contains(ml->text->style))
            ensure_style(t.text_styles, tally, location, "text style", doc::get<doc::MLeader>(mut().kind).text->style);
        if (!t.mleader_styles.contains(ml->style))
            ensure_style(t.mleader_styles, tally, location, "multileader style",
                         doc::get<doc::MLeader>(mut().kind).style);
    } else if (const auto* table = doc::get_if<doc::Table>(&e.kind)) {
        if (!t.table_styles.contains(table->style))
            ensure_style(t.table_styles, tally, location, "table style", doc::get<doc::Table>(mut().kind).style);
    } else if (const auto* vp = doc::get_if<doc::Viewport>(&e.kind)) {
        const auto unknown_layer = [&](const std::string& name) { return !t.layers.contains(name); };
        const auto unknown_colour = [&](const std::pair<std::string, doc::Color>& lc) { return unknown_layer(lc.first); };
        if (std::any_of(vp->frozen_layers.begin(), vp->frozen_layers.end(), unknown_layer) ||
            std::any_of(vp->layer_colors.begin(), vp->layer_colors.end(), unknown_colour)) {
            auto& m = doc::get<doc::Viewport>(mut().kind);
            std::erase_if(m.frozen_layers, unknown_layer);
            std::erase_if(m.layer_colors, unknown_colour);
            out.push_back(AuditIssue::for_object("danglingReference", location, e.handle,
                                                 "viewport lists layer settings for layers that don't exist",
                                                 "those entries removed"));
        }
        if (vp->clip && (*vp->clip == e.handle || !handles.contains(vp->clip->value))) {
            out.push_back(AuditIssue::for_object("danglingReference", location, e.handle,
                                                 "viewport's clip boundary doesn't exist",
                                                 "the viewport is rectangular again"));
            doc::get<doc::Viewport>(mut().kind).clip.reset();
        }
    }
    if (copy && *copy == e) return std::nullopt;
    return copy;
}

void references(Document& doc, std::vector<AuditIssue>& out) {
    const auto name = [](const auto& entry) -> std::string_view { return entry.name; };
    const ReferenceTables tables{NameSet(doc.layers, name),         NameSet(doc.linetypes, name),
                                 NameSet(doc.text_styles, name),    NameSet(doc.dim_styles, name),
                                 NameSet(doc.mleader_styles, name), NameSet(doc.table_styles, name)};
    const std::unordered_set<std::uint64_t> handles = all_handles(doc);
    Tally tally;
    for (const audit::AuditSpace& space : audit::spaces(doc)) {
        const doc::Store* store = space_store(doc, space);
        if (store == nullptr) continue;
        const std::string location = audit::space_location(doc, space);
        std::vector<audit::SpaceEdit> edits;
        for_each_record(*store, [&](const doc::Shared<Entity>& record) {
            if (auto copy = fix_references(doc, *record, tables, handles, location, tally, out))
                edits.push_back({audit::SpaceEdit::Kind::Replace, record, std::move(copy)});
        });
        if (!edits.empty()) audit::apply_space_edits(doc, space, edits);
    }
    // The summary: one finding per missing name.
    for (const auto& [key, value] : tally) {
        const auto& [kind, missing] = key;
        const auto& [count, location] = value;
        const std::string shown = kind == "layer" ? "no name" : in_quotes(missing);
        const char* fix = kind == "linetype" ? "set to ByLayer" : kind == "layer" ? "put on layer 0" : "set to Standard";
        out.push_back(AuditIssue::make("missingReference", location, std::nullopt,
                                       fmt::format("{} object{} {} {}, which doesn't exist", count,
                                                   count == 1 ? " uses" : "s use", kind, shown),
                                       fix));
    }
}

void block_cycles(Document& doc, std::vector<AuditIssue>& out) {
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> by_name, by_folded;
    for (const auto& [name, block] : doc.blocks) {
        by_name.emplace(name, names.size());
        by_folded.try_emplace(doc::text::ascii_lower(name), names.size());
        names.push_back(name);
    }
    struct Edge {
        std::size_t target;
        doc::Shared<Entity> record;
    };
    std::vector<std::vector<Edge>> edges(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        for_each_record(doc.blocks.find(names[i])->second->entities, [&](const doc::Shared<Entity>& record) {
            const auto* ref = doc::get_if<doc::Insert>(&record->kind);
            if (ref == nullptr) return;
            auto it = by_name.find(ref->block);
            if (it == by_name.end()) it = by_folded.find(doc::text::ascii_lower(ref->block));
            if (it != by_name.end() && it != by_folded.end()) edges[i].push_back({it->second, record});
        });
    }
    enum class State : std::uint8_t { New, OnPath, Done };
    std::vector<State> state(names.size(), State::New);
    struct BackEdge {
        std::size_t source, target;
        doc::Shared<Entity> record;
    };
    std::vector<BackEdge> back;
    for (std::size_t start = 0; start < names.size(); ++start) {
        if (state[start] != State::New) continue;
        std::vector<std::pair<std::size_t, std::size_t>> path{{start, 0}};  // definition, next edge
        state[start] = State::OnPath;
        while (!path.empty()) {
            auto& [node, next] = path.back();
            if (next == edges[node].size()) {
                state[node] = State::Done;
                path.pop_back();
                continue;
            }
            const Edge& edge = edges[node][next++];
            if (state[edge.target] == State::New) {
                state[edge.target] = State::OnPath;
                path.push_back({edge.target, 0});
            } else if (state[edge.target] == State::OnPath) {
                back.push_back({node, edge.target, edge.record});
            }
        }
    }
    for (const BackEdge& b : back) {
        out.push_back(AuditIssue::for_object(
            "blockCycle", "block " + names[b.source], b.record->handle,
            b.source == b.target
                ? std::string("block contains a reference to itself")
                : fmt::format("reference to block {} makes the block contain itself", in_quotes(names[b.target])),
            "reference removed"));
        audit::apply_space_edits(doc, audit::AuditSpace{audit::AuditSpace::Block{names[b.source]}},
                                 {{audit::SpaceEdit::Kind::Remove, b.record, std::nullopt}});
    }
}

void groups_and_constraints(Document& doc, std::vector<AuditIssue>& out) {
    const std::unordered_set<std::uint64_t> handles = all_handles(doc);
    for (doc::ObjectGroup& group : doc.groups) {
        const std::size_t removed =
            std::erase_if(group.members, [&](Handle h) { return !handles.contains(h.value); });
        if (removed == 0) continue;
        out.push_back(AuditIssue::make("danglingReference", "groups", std::nullopt,
                                       fmt::format("group {} lists {} object{} exist", in_quotes(group.name), removed,
                                                   removed == 1 ? " that doesn't" : "s that don't"),
                                       "removed from the group"));
    }
    // A constraint goes at its first reference to a missing object; one
    // finding names that object.
    std::erase_if(doc.constraints, [&](const doc::Constraint& c) {
        for (const doc::GeomRef& ref : c.refs) {
            if (handles.contains(ref.handle)) continue;
            out.push_back(AuditIssue::for_object("danglingReference", "constraints", Handle{ref.handle},
                                                 fmt::format("constraint {} refers to an object that doesn't exist", c.id),
                                                 "constraint removed"));
            return true;
        }
        return false;
    });
}

}  // namespace

// ---------------------------------------------------------------------------

AuditIssue AuditIssue::make(std::string kind, std::string location, std::optional<std::uint64_t> handle,
                            std::string message, std::string fix) {
    return AuditIssue{std::move(kind), std::move(location),
                      handle ? std::optional<std::string>(hex(*handle)) : std::nullopt, std::move(message),
                      std::move(fix)};
}

AuditIssue AuditIssue::for_object(std::string kind, std::string location, Handle handle, std::string message,
                                  std::string fix) {
    return make(std::move(kind), std::move(location), handle.value, std::move(message), std::move(fix));
}

nlohmann::json AuditIssue::to_json() const {
    nlohmann::json j{{"kind", kind}, {"location", location}, {"message", message}, {"fix", fix}};
    if (handle) j["handle"] = *handle;
    return j;
}

std::string report_audit_findings(const AuditOutcome& outcome) {
    constexpr std::size_t kListed = 100;
    const std::size_t n = outcome.issues.size();
    const std::size_t m = outcome.fixed ? n : 0;
    std::string text;
    for (std::size_t i = 0; i < n && i < kListed; ++i) {
        text += audit::issue_line(outcome.issues[i], outcome.fixed);
        text += '\n';
    }
    if (n > kListed) text += fmt::format("\u2026 and {} more\n", n - kListed);
    text += fmt::format("Audit: {} error{} found, {} fixed.", n, n == 1 ? "" : "s", m);
    if (n != 0 && !outcome.fixed) text += "\nRun AUDIT and answer Yes to fix them.";
    return text;
}

namespace audit {

std::vector<AuditIssue> check_drawing(Document& doc) {
    std::vector<AuditIssue> out;
    missing_table_entries(doc, out);
    layer_linetypes(doc, out);
    style_text_styles(doc, out);
    current_settings(doc, out);
    handle_seed(doc, out);
    geometry_and_handles(doc, out);
    missing_blocks(doc, out);
    missing_layers(doc, out);
    references(doc, out);
    block_cycles(doc, out);
    groups_and_constraints(doc, out);
    return out;
}

std::vector<AuditSpace> spaces(const Document& doc) {
    std::vector<AuditSpace> out;
    out.reserve(1 + doc.layouts.size() + doc.blocks.size());
    out.emplace_back().value = AuditSpace::Model{};
    for (std::size_t i = 0; i < doc.layouts.size(); ++i) out.emplace_back().value = AuditSpace::Layout{i};
    for (const auto& [name, block] : doc.blocks) out.emplace_back().value.emplace<AuditSpace::Block>(AuditSpace::Block{name});
    return out;
}

std::string space_location(const Document& doc, const AuditSpace& space) {
    if (std::holds_alternative<AuditSpace::Model>(space.value)) return "Model";
    if (const auto* l = std::get_if<AuditSpace::Layout>(&space.value))
        return "layout " + (l->position < doc.layouts.size() ? doc.layouts[l->position].name : std::string());
    return "block " + std::get<AuditSpace::Block>(space.value).name;
}

std::vector<bool> apply_space_edits(Document& doc, const AuditSpace& space, const std::vector<SpaceEdit>& edits) {
    std::vector<bool> applied(edits.size(), false);
    if (space_store(doc, space) == nullptr) return applied;
    // Fresh handles first, in list order; an exhausted seed gives none.
    std::vector<std::optional<Handle>> fresh(edits.size());
    for (std::size_t i = 0; i < edits.size(); ++i) {
        if (edits[i].kind != SpaceEdit::Kind::Renumber || doc.handle_seed == Document::kExhaustedSeed) continue;
        fresh[i] = Handle{doc.handle_seed++};
    }
    doc::Store& store = *space_store_for_edit(doc, space);
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const SpaceEdit& edit = edits[i];
        const Handle h = edit.record->handle;
        // Only the very record the edit was made for is touched.
        const doc::Shared<Entity>* held = store.get(h);
        if (held == nullptr || held->get() != edit.record.get()) continue;
        switch (edit.kind) {
            case SpaceEdit::Kind::Remove:
                store.remove(h);
                applied[i] = true;
                break;
            case SpaceEdit::Kind::Replace:
                if (edit.copy) applied[i] = store.replace(*edit.copy);
                break;
            case SpaceEdit::Kind::Renumber:
                if (!fresh[i]) break;
                if (auto removed = store.remove(h)) {
                    Entity moved = **removed;
                    moved.handle = *fresh[i];
                    store.insert(std::move(moved));
                    applied[i] = true;
                }
                break;
        }
    }
    return applied;
}

nlohmann::json issues_json(const std::vector<AuditIssue>& issues) {
    nlohmann::json a = nlohmann::json::array();
    for (const AuditIssue& issue : issues) a.push_back(issue.to_json());
    return a;
}

nlohmann::json report(const AuditOutcome& outcome) {
    const std::uint64_t n = outcome.issues.size();
    return {{"errors", n},
            {"fixed", outcome.fixed ? n : std::uint64_t{0}},
            {"issues", issues_json(outcome.issues)},
            {"message", report_audit_findings(outcome)}};
}

std::string issue_line(const AuditIssue& issue, bool fixed) {
    std::string line = issue.handle ? fmt::format("{}: object {}: {}", issue.location, *issue.handle, issue.message)
                                    : fmt::format("{}: {}", issue.location, issue.message);
    if (fixed) line += fmt::format(" ({})", issue.fix);
    return line;
}

}  // namespace audit
}  // namespace plandrix::engine
