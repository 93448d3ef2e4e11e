#pragma once

// Small decisions that commands of other families build on: the SPLINE
// option a keyword enters, the answers of the cell-style prompts, which
// viewports of a layout the viewport commands may work through, and the
// circle or ray on which a value typed into one dynamic-input field puts
// the point.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "doc/entity.hpp"
#include "doc/entity_kinds.hpp"
#include "engine/command_error.hpp"
#include "engine/select_objects.hpp"

namespace plandrix::engine {

class Session;

struct SplineOption {
    struct Knots {};
    struct StartTangency {};
    struct EndTangency {};
    struct Tolerance {};
    // Converting spline-fit polylines: the user picks them anew.
    struct Object {
        SelectObjects selection;
    };
    std::variant<Knots, StartTangency, EndTangency, Tolerance, Object> value;
};

// The option that a keyword of the SPLINE point prompt enters, compared
// exactly as the prompt lists it; none for any other text.
std::optional<SplineOption> spline_option_for_keyword(std::string_view keyword);

// Applies one answer of the cell-style prompts: `params` gets "style" =
// `table_style` and "name" = `cell_style` (or "Data"), then goes to the run
// of the "tablestyle.cellstyle" command. Records no undo step.
std::expected<void, CommandError> apply_cell_style_options(std::string_view table_style,
                                                           const std::optional<std::string>& cell_style,
                                                           Session& session, nlohmann::json params);

// A viewport of a layout that shows a view: its handle and a copy of its
// record that later changes to the entity do not reach.
struct LayoutViewport {
    doc::Handle handle;
    doc::Viewport viewport;
};

// The viewport when the entity is one that is on, is not the layout's
// overall viewport (id 1), and has a height and a view height.
std::optional<LayoutViewport> usable_viewport(const doc::Entity& entity);

struct DynamicInputField {
    doc::Vec2 point;
    // A distance, or an angle in radians.
    double value = 0.0;
    // 0 or 4 distance from the point, 1 distance added to the value, 2
    // angle, 3 angle added to the value.
    std::uint8_t kind = 0;
};

struct Locus {
    struct Circle {
        double radius = 0.0;
        doc::Vec2 center;
    };
    struct Ray {
        doc::Vec2 origin;
        doc::Vec2 direction;  // unit
    };
    std::variant<Circle, Ray> value;
};

// Where the number `typed` entered into field `index` puts the point; none
// for an index out of range, a radius not above 1e-12 or a value that is
// not finite.
std::optional<Locus> typed_value_locus(std::span<const DynamicInputField> fields, std::size_t index, double typed);

}  // namespace plandrix::engine
