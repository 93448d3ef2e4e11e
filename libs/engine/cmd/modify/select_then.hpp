#pragma once

// The typed forms of ERASE, MOVE, COPY, ROTATE, SCALE, MIRROR, EXPLODE and
// JOIN: select objects, then answer what the command needs (base point,
// angle, factor, mirror line) or act at once.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/handle.hpp"
#include "doc/vec.hpp"
#include "engine/interactive.hpp"
#include "engine/select_objects.hpp"
#include "geom/affine.hpp"

namespace plandrix::engine::cmd::modify {

// The operation a select-then command carries.
enum class ModifyOp : std::uint8_t { Erase, Move, Copy, Rotate, Scale, Mirror, Explode, Join };

// "ERASE", "MOVE", … "JOIN".
std::string_view modify_op_name(ModifyOp op);

class SelectThenCommand : public InteractiveCommand {
public:
    explicit SelectThenCommand(ModifyOp op) : op_(op) {}

    std::string_view name() const override { return modify_op_name(op_); }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    StepResult start(Session& session) override;
    std::vector<doc::EntityKind> preview(const Session& session, doc::Vec2 cursor) const override;

    ModifyOp op() const { return op_; }
    const std::vector<doc::Handle>& handles() const { return handles_; }

protected:
    // Selection finished and no base point yet.
    bool awaiting_base() const { return selected_ && points_.empty(); }
    // Moves (or copies) the objects by `d` and empties the selection.
    StepResult translate(Session& session, doc::Vec2 d, bool copy);

private:
    StepResult after_selection(Session& session);
    StepResult join_and_report(Session& session);
    StepResult step_join(Session& session, const Input& input);
    StepResult step_rotate(Session& session, const Input& input);
    StepResult step_rotate_reference(Session& session, const Input& input);
    StepResult step_scale(Session& session, const Input& input);
    StepResult step_scale_reference(Session& session, const Input& input);
    StepResult rotate_by(Session& session, double angle);
    StepResult scale_by(Session& session, double factor);
    std::optional<geom::Affine2> cursor_matrix(doc::Vec2 cursor) const;

    ModifyOp op_;
    SelectObjects selection_;
    bool selected_ = false;
    std::vector<doc::Handle> handles_;
    std::vector<doc::Vec2> points_;
    bool reference_ = false;
    std::optional<double> ref_angle_;
    std::optional<doc::Vec2> first_point_;
    std::optional<double> ref_length_;
    bool points_mode_ = false;
    bool copy_ = false;
    bool asking_erase_ = false;
    std::optional<doc::Handle> join_source_;
    bool join_source_is_ellipse_ = false;
};

// MOVE and COPY: the select-then command with the "Displacement" answer at
// the base point prompt.
class MoveCopyCommand final : public SelectThenCommand {
public:
    explicit MoveCopyCommand(ModifyOp op) : SelectThenCommand(op) {}

    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;

private:
    bool displacement_ = false;
};

}  // namespace plandrix::engine::cmd::modify
