#pragma once

// Geometric tolerance frames (feature control frames): the TOLERANCE command
// with JSON parameters and at the command line, and the readers of typed
// tolerance values and datum references.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/fcf_text.hpp"
#include "engine/command_error.hpp"
#include "engine/interactive.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine::cmd::tolerance {

// The text without a trailing "(M)", "(L)" or "(S)" (any letter case), and
// that material condition as "M", "L" or "S".
std::pair<std::string, std::optional<std::string>> split_material_suffix(std::string_view text);
// A typed tolerance such as "%%c0.1(M)": an optional diameter prefix, the
// value and an optional material condition.
doc::FcfValue parse_tolerance_value(std::string_view text);
// A typed datum reference such as "A(M)".
doc::FcfDatum parse_datum(std::string_view text);
// Whether the frame text draws nothing: no symbol and no text that is not
// blank in any cell.
bool frame_is_empty(std::string_view frame_text);
// The current document's DIMSTYLE when it is a text, else "Standard".
std::string current_dimension_style(const Session& session);

// {at, text? | symbol?, tol1?, tol2?, datums?, line2?, height?, projected?,
// datumId?, style?, rotation?} → {handle, text}.
std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params);

// TOLERANCE at the command line: the characteristic, two tolerance values,
// up to three datum references, then the location.
class ToleranceCommand : public InteractiveCommand {
public:
    static constexpr std::uint8_t kNoSymbol = 255;

    explicit ToleranceCommand(const Session& session);

    std::string_view name() const override { return "TOLERANCE"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    std::vector<doc::EntityKind> preview(const Session& session, doc::Vec2 cursor) const override;

    // The frame text of the answers so far.
    std::string frame_text() const;

    std::vector<doc::FcfDatum> datums;
    std::optional<doc::FcfValue> tol1;
    std::optional<doc::FcfValue> tol2;
    // 0 to 13 a geometric characteristic, kNoSymbol none.
    std::uint8_t symbol = 0;
    std::string style;
    // 0 characteristic, 1 and 2 tolerance values, 3 to 5 datums, 6 location.
    unsigned stage = 0;

private:
    StepResult finish_frame(Session& session);
    doc::Tolerance entity_at(doc::Vec2 point) const;
};

// The tolerance row.
CommandList commands();

}  // namespace plandrix::engine::cmd::tolerance
