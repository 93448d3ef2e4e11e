// New entities: the properties they take from the current drawing's header,
// the space they go into, and adding them.

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "doc/annotation.hpp"
#include "doc/text.hpp"
#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine {

namespace {

doc::Color color_from_cecolor(std::int64_t n) {
    const auto v = static_cast<std::uint16_t>(n);
    if (v == 0) return doc::Color::by_block();
    if (v <= 255) return doc::Color::index(static_cast<std::uint8_t>(v));
    return doc::Color::by_layer();
}

doc::Lineweight lineweight_from_celweight(std::int64_t n) {
    const auto w = static_cast<std::int16_t>(static_cast<std::uint16_t>(n));
    doc::Lineweight lw;
    if (w == -3) {
        lw.value = doc::Lineweight::Default{};
    } else if (w == -2) {
        lw.value = doc::Lineweight::ByBlock{};
    } else if (w >= 0 && w < 212) {
        lw.value = doc::Lineweight::Mm100{static_cast<std::uint16_t>(w)};
    }
    return lw;
}

// The kinds that take the current thickness.
bool takes_thickness(const doc::EntityKind& kind) {
    return std::holds_alternative<doc::Line>(kind) || std::holds_alternative<doc::Point>(kind) ||
           std::holds_alternative<doc::Circle>(kind) || std::holds_alternative<doc::Arc>(kind) ||
           std::holds_alternative<doc::LwPolyline>(kind) || doc::holds_alternative<doc::Solid>(kind);
}

}  // namespace

doc::Common Session::current_properties() const {
    doc::Common props;
    const DocumentEntry* entry = current_document();
    if (entry == nullptr || entry->model == nullptr) return props;
    const doc::Header& h = entry->model->header;
    props.layer = h.get_str("CLAYER", "0");
    props.color = color_from_cecolor(h.get_i64("CECOLOR", 256));
    props.linetype = h.get_str("CELTYPE", "ByLayer");
    props.lineweight = lineweight_from_celweight(h.get_i64("CELWEIGHT", -1));
    props.ltscale = h.get_f64("CELTSCALE", 1.0);
    props.plot_style = h.get_str("CPLOTSTYLE", "ByLayer");
    return props;
}

doc::Space Session::target_space() const {
    const DocumentEntry* entry = current_document();
    if (entry == nullptr) return doc::Space::model();
    // Inside an active floating viewport the user draws in model space.
    if (active_viewport(*entry) != nullptr) return doc::Space::model();
    return entry->current_space;
}

std::expected<doc::Handle, CommandError> Session::add_entity(doc::EntityKind kind) {
    doc::Common props = current_properties();
    DocumentEntry* entry = current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Space space = target_space();
    {
        const doc::Document& d = *entry->model;
        if (const doc::HeaderValue* v = d.header.get("CECOLOR_RGB")) {
            if (const std::optional<std::int64_t> n = v->as_i64()) {
                props.color = doc::Color::true_color(doc::Rgb{static_cast<std::uint8_t>((*n >> 16) & 255),
                                                              static_cast<std::uint8_t>((*n >> 8) & 255),
                                                              static_cast<std::uint8_t>(*n & 255)});
            }
        }
        if (doc::is_annotative(d, kind)) props.anno_scales = {doc::cannoscale(d)};
        if (takes_thickness(kind)) props.thickness = d.header.get_f64("THICKNESS", 0.0);
    }
    doc::Document& d = doc::make_mut(entry->model);
    auto added = d.add_entity(space, std::move(props), std::move(kind));
    if (!added) return std::unexpected(CommandError::from_error(added.error()));
    return *added;
}

}  // namespace plandrix::engine
