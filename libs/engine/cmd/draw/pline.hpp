#pragma once

// PLINE: one lightweight polyline drawn vertex by vertex, with straight and
// arc segments and per-segment widths. The polyline is in the drawing from
// its second vertex on and is rewritten after every change, so what the user
// sees is always the real entity. The JSON form builds it in one call.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/handle.hpp"
#include "doc/vec.hpp"
#include "engine/cmd/draw/pline_arc.hpp"
#include "engine/command_error.hpp"
#include "engine/input.hpp"
#include "engine/interactive.hpp"
#include "geom/records.hpp"

namespace plandrix::engine::draw {

// A vertex of the polyline being drawn: its bulge and widths describe the
// segment that starts at it.
using PlineVertex = geom::PolyVertex;

// The direction in which a new segment leaves the last vertex: +X for a
// single vertex; else the end tangent of the segment arriving there (the
// chord's direction for a straight one); (0, 0) when that segment has no
// length.
doc::Vec2 pline_tangent_direction(std::span<const PlineVertex> vertices);

// The bulge of the arc that leaves the last vertex along the tangent
// direction and ends at `target`.
double pline_tangent_bulge(std::span<const PlineVertex> vertices, doc::Vec2 target);

// Writes the vertex list to the drawing as one LwPolyline (`drawn` is its
// handle, set once it exists): below two vertices the entity is removed;
// otherwise equal widths over every segment become the constant width, and
// the entity is rewritten in place or added.
std::expected<void, CommandError> pline_sync_entity(Session& session, std::span<const PlineVertex> vertices,
                                                    std::optional<doc::Handle>& drawn, bool closed);

class PlineCommand final : public InteractiveCommand {
public:
    enum class WidthStage : std::uint8_t { None, Starting, Ending };

    std::string_view name() const override { return "PLINE"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    std::vector<doc::EntityKind> preview(const Session& session, doc::Vec2 cursor) const override;

    const std::vector<PlineVertex>& vertices() const { return vertices_; }
    std::optional<doc::Handle> drawn() const { return drawn_; }

private:
    // What a change may have to put back when the drawing refuses it.
    struct Saved {
        std::vector<PlineVertex> vertices;
        std::optional<PlineArcState> arc_step;
        double start_width;
        double end_width;
    };

    StepResult width_answer(const Input& input);
    StepResult arc_answer(Session& session, const Input& input);
    StepResult keyword(Session& session, std::string_view keyword);
    // Gives the last vertex the current widths and `bulge`, passes the end
    // width on as the next start width and appends `end`.
    void append_segment(doc::Vec2 end, double bulge);
    // Writes the polyline; on failure puts `saved` back so the command
    // stands where it was before the input.
    StepResult sync(Session& session, Saved saved, bool closed, StepOutcome outcome);
    Saved save() const { return {vertices_, arc_step_, start_width_, end_width_}; }

    std::optional<doc::Handle> drawn_;
    std::optional<PlineArcState> arc_step_;
    std::vector<PlineVertex> vertices_;
    double start_width_ = 0.0;
    double end_width_ = 0.0;
    bool arc_mode_ = false;
    bool half_width_ = false;
    WidthStage width_stage_ = WidthStage::None;
};

// The "pline" row's factory.
std::expected<std::unique_ptr<InteractiveCommand>, CommandError> make_pline_command(Session& session);

// {vertices | points, closed?, width?} -> {"handle"}.
std::expected<nlohmann::json, CommandError> pline_run(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::draw
