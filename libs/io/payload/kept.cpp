#include "io/payload/kept.hpp"

#include <utility>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "io/payload/annotation.hpp"
#include "io/payload/array_params.hpp"
#include "io/payload/cell_styles.hpp"
#include "io/payload/constraints.hpp"
#include "io/payload/json.hpp"
#include "io/payload/layer_states.hpp"
#include "io/payload/plot_styles.hpp"
#include "io/payload/table_extra.hpp"

namespace plandrix::io::payload {

namespace {

constexpr std::string_view kTablePrefix = "TABLEX ";
constexpr std::string_view kCellStylesPrefix = "CELLSTYLES ";
constexpr std::string_view kArrayPrefix = "ARRAY ";

const doc::Entity* any_entity(const doc::Document& document, doc::Handle h) {
    if (const doc::Entity* e = document.entity(h)) return e;
    for (const auto& [name, block] : document.blocks)
        if (block)
            if (const doc::Shared<doc::Entity>* e = block->entities.get(h)) return e->get();
    return nullptr;
}

// The member's payload text as the writer makes it; the outer optional is
// empty when the key names no member of the drawing.
std::optional<std::optional<std::string>> member_text(const doc::Document& document, std::string_view key) {
    if (key == "PLANDRIX_CONSTRAINTS") return constraints_payload_text(document.constraints, document.parametric);
    if (key == "PLANDRIX_LAYERSTATES") return layer_states_payload(document.layer_states);
    if (key == "PLANDRIX_PLOTSTYLES") return plot_styles_payload(document.plot_style_tables);
    if (key == "PLANDRIX_ANNOTATION") return annotation_payload(document);
    if (key.starts_with(kTablePrefix)) {
        const auto h = doc::Handle::parse_hex(key.substr(kTablePrefix.size()));
        if (!h) return std::nullopt;
        const doc::Entity* e = any_entity(document, doc::Handle{*h});
        const doc::Table* table = e ? doc::get_if<doc::Table>(&e->kind) : nullptr;
        if (!table) return std::nullopt;
        return table_extra_text(*table);
    }
    if (key.starts_with(kCellStylesPrefix)) {
        const std::string_view name = key.substr(kCellStylesPrefix.size());
        for (const doc::TableStyle& style : document.table_styles)
            if (doc::text::iequals(style.name, name)) return cell_styles_text(style);
        return std::nullopt;
    }
    if (key.starts_with(kArrayPrefix)) {
        const doc::Shared<doc::Block> block = document.find_block(key.substr(kArrayPrefix.size()));
        if (!block) return std::nullopt;
        if (!block->array) return std::optional<std::string>();
        return std::optional<std::string>(serialize(*block->array));
    }
    return std::nullopt;
}

}  // namespace

std::string kept_table_key(doc::Handle table) { return std::string(kTablePrefix) + table.to_hex(); }

std::string kept_cell_styles_key(std::string_view table_style) {
    return std::string(kCellStylesPrefix) + doc::text::ascii_upper(table_style);
}

std::string kept_array_key(std::string_view block) {
    return std::string(kArrayPrefix) + doc::text::ascii_upper(block);
}

std::string dropped_payload_warning(std::string_view what, std::string_view reason) {
    return fmt::format("{} was not read ({}); it is kept as it was and written back unchanged", what, reason);
}

void keep_refused(doc::Document& document, std::string key, std::string text, std::string_view what,
                  std::string_view reason) {
    // A text over the payload limit was cut off while it was read: what is
    // left is not the file's text, so it is not written back.
    if (text.size() > kMaxPayloadBytes) {
        document.warnings.push_back(
            fmt::format("{} was not read ({}); it is longer than 64 MiB and is not kept", what, reason));
        return;
    }
    document.warnings.push_back(dropped_payload_warning(what, reason));
    doc::make_mut(document.kept_payloads)[std::move(key)] = doc::KeptPayload{std::move(text), std::nullopt};
}

void settle_kept(doc::Document& document) {
    if (!document.kept_payloads || document.kept_payloads->empty()) return;
    doc::KeptPayloads& kept = doc::make_mut(document.kept_payloads);
    for (auto it = kept.begin(); it != kept.end();) {
        std::optional<std::optional<std::string>> now = member_text(document, it->first);
        if (!now) {
            it = kept.erase(it);
            continue;
        }
        it->second.as_read = std::move(*now);
        ++it;
    }
}

std::optional<std::string> text_for_save(const doc::Shared<doc::KeptPayloads>& kept, std::string_view key,
                                         std::optional<std::string> own) {
    if (!kept) return own;
    const auto it = kept->find(key);
    if (it == kept->end() || it->second.as_read != own) return own;
    return it->second.text;
}

}  // namespace plandrix::io::payload
