#pragma once

// Draw order: which objects of the space the user works in are painted over
// which. A chosen set goes to the front, to the back, just above or just
// under reference objects; annotations can be brought to the front and
// hatches sent to the back.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/handle.hpp"
#include "engine/command_error.hpp"
#include "engine/interactive.hpp"
#include "engine/registry.hpp"
#include "engine/select_objects.hpp"

namespace plandrix::engine::cmd::draworder {

enum class DrawOrder : std::uint8_t { Front, Back, Above, Under };
enum class AnnotationKinds : std::uint8_t { Text, Dimensions, Leaders, All };

// Moves the targets of the current space; answers their number.
std::expected<std::size_t, CommandError> apply(Session& session, std::span<const doc::Handle> targets, DrawOrder order,
                                               std::span<const doc::Handle> references);
// The `reference` handles of the parameters.
std::expected<std::vector<doc::Handle>, CommandError> reference_param(std::string_view command,
                                                                      const nlohmann::json& params);
// {moved, message}
std::expected<nlohmann::json, CommandError> annotations_to_front(Session& session, AnnotationKinds kinds);

std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> front(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> back(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> above(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> under(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> texttofront(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> hatchtoback(Session& session, const nlohmann::json& params);

// DRAWORDER typed at the command line: the objects, the order, and for
// above and under the reference objects.
class DrawOrderCommand final : public InteractiveCommand {
public:
    enum class Phase : std::uint8_t { Objects, Order, Reference };
    explicit DrawOrderCommand(std::optional<DrawOrder> preset = std::nullopt)
        : order_(preset.value_or(DrawOrder::Back)), preset_(preset) {}
    std::string_view name() const override { return "DRAWORDER"; }
    Prompt prompt(const Session& session) const override;
    StepResult start(Session& session) override;
    StepResult step(Session& session, const Input& input) override;

private:
    StepResult objects_chosen(Session& session, std::vector<doc::Handle> handles);
    StepResult choose(Session& session, DrawOrder order);
    StepResult finish(Session& session, std::span<const doc::Handle> references);
    SelectObjects machine_;
    std::vector<doc::Handle> targets_;
    Phase phase_ = Phase::Objects;
    DrawOrder order_;
    std::optional<DrawOrder> preset_;
};

// TEXTTOFRONT typed at the command line.
class TextToFrontCommand final : public InteractiveCommand {
public:
    std::string_view name() const override { return "TEXTTOFRONT"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
};

CommandList commands();

}  // namespace plandrix::engine::cmd::draworder
