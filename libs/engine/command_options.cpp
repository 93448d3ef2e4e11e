#include "engine/command_options.hpp"

#include <cmath>

#include "engine/registry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {

std::optional<SplineOption> spline_option_for_keyword(std::string_view keyword) {
    if (keyword == "Knots") return SplineOption{SplineOption::Knots{}};
    if (keyword == "start Tangency") return SplineOption{SplineOption::StartTangency{}};
    if (keyword == "end Tangency") return SplineOption{SplineOption::EndTangency{}};
    if (keyword == "toLerance") return SplineOption{SplineOption::Tolerance{}};
    // Not the machine of a command start: objects highlighted before SPLINE
    // are never taken as the polylines to convert.
    if (keyword == "Object") return SplineOption{SplineOption::Object{SelectObjects{}}};
    return std::nullopt;
}

std::expected<void, CommandError> apply_cell_style_options(std::string_view table_style,
                                                           const std::optional<std::string>& cell_style,
                                                           Session& session, nlohmann::json params) {
    if (!params.is_object()) params = nlohmann::json::object();
    params["style"] = std::string(table_style);
    params["name"] = cell_style ? *cell_style : std::string("Data");
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    constexpr std::string_view kCommand = "tablestyle.cellstyle";
    const CommandSpec* row = find_command(kCommand);
    if (row == nullptr || !row->run) return std::unexpected(CommandError::unknown_command(std::string(kCommand)));
    auto result = row->run(session, params);
    if (!result) return std::unexpected(std::move(result.error()));
    return {};
}

std::optional<LayoutViewport> usable_viewport(const doc::Entity& entity) {
    const auto* vp = doc::get_if<doc::Viewport>(&entity.kind);
    if (vp == nullptr || vp->id == 1 || !vp->on) return std::nullopt;
    if (!(vp->height > 1e-12) || !(vp->view_height > 1e-12)) return std::nullopt;
    return LayoutViewport{entity.handle, *vp};
}

std::optional<Locus> typed_value_locus(std::span<const DynamicInputField> fields, std::size_t index, double typed) {
    if (index >= fields.size()) return std::nullopt;
    const DynamicInputField& f = fields[index];
    const auto circle = [&](double r) -> std::optional<Locus> {
        if (!std::isfinite(r) || !(r > 1e-12)) return std::nullopt;
        return Locus{Locus::Circle{r, f.point}};
    };
    const auto ray = [&](double a) -> std::optional<Locus> {
        if (!std::isfinite(a)) return std::nullopt;
        return Locus{Locus::Ray{f.point, doc::Vec2{std::cos(a), std::sin(a)}}};
    };
    switch (f.kind) {
    case 0:
    case 4: return circle(typed);
    case 1: return circle(f.value + typed);
    case 2: return ray(typed);
    case 3: return ray(f.value + typed);
    default: return std::nullopt;
    }
}

}  // namespace plandrix::engine
