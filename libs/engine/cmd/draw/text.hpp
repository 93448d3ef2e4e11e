#pragma once

// TEXT: single-line texts. Typed, the user gives a start point, a height and
// a rotation, then one line of text after another, each one line pitch below
// the previous, until an empty line; over JSON one text from {at, text,
// height?, rotation?, justify?}.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "doc/entity.hpp"
#include "doc/vec.hpp"
#include "engine/command_error.hpp"
#include "engine/input.hpp"
#include "engine/interactive.hpp"

namespace plandrix::engine::draw {

// A text's justification as its two alignments.
struct TextJustification {
    doc::TextHAlign halign = doc::TextHAlign::Left;
    doc::TextVAlign valign = doc::TextVAlign::Baseline;
    friend bool operator==(const TextJustification&, const TextJustification&) = default;
};

// The justification a word names, ignoring ASCII case: L, C, R, A, M, F and
// LEFT, CENTER, RIGHT, ALIGN, MIDDLE, FIT on the baseline, and TL … BR (top,
// middle, bottom row by left, centre, right). None for anything else, the
// empty text and surrounding blanks included.
std::optional<TextJustification> parse_text_justification(std::string_view text);

// TEXTSIZE of the current drawing as a finite number, else 0.2 (also without
// a drawing).
double default_text_height(const Session& session);

// TEXTSTYLE of the current drawing when it holds text, else "Standard".
std::string current_text_style(const Session& session);

// A Text at (x, y, 0) in the current style with width factor 1 and no slant;
// justified texts also get (x, y, 0) as their second alignment point.
doc::EntityKind build_text_entity(const Session& session, double x, double y, std::string value, double height,
                                  double rotation, doc::TextHAlign halign, doc::TextVAlign valign);

class TextCommand final : public InteractiveCommand {
public:
    // `single_line`: the command ends after its first line (it was started
    // by a LISP routine).
    explicit TextCommand(bool single_line) : single_line_(single_line) {}

    std::string_view name() const override { return "TEXT"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    // Writes the settings line to the history.
    StepResult start(Session& session) override;

    std::optional<doc::Vec2> start_point() const { return start_; }
    std::optional<double> height() const { return height_; }
    std::optional<double> rotation() const { return rotation_; }
    TextJustification justification() const { return justification_; }
    bool single_line() const { return single_line_; }

private:
    StepResult height_step(Session& session, const Input& input);
    StepResult rotation_step(Session& session, const Input& input);
    StepResult text_step(Session& session, const Input& input);

    std::optional<doc::Vec2> start_;
    std::optional<double> height_;
    std::optional<double> rotation_;
    std::uint64_t lines_placed_ = 0;
    TextJustification justification_;
    // The next input answers the justification prompt.
    bool choosing_justification_ = false;
    bool single_line_ = false;
};

// The "text" row's factory: the command ends after one line when a LISP
// routine is running.
std::expected<std::unique_ptr<InteractiveCommand>, CommandError> make_text_command(Session& session);

// {at, text, height?, rotation? (degrees), justify?} -> {"handle"}.
std::expected<nlohmann::json, CommandError> text_run(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::draw
