#include "engine/cmd/draw/text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "doc/cow.hpp"
#include "doc/document.hpp"
#include "doc/header.hpp"
#include "doc/text.hpp"
#include "engine/cmd/draw/catalog.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "geom/angle.hpp"

namespace plandrix::engine::draw {

namespace {

using geom::kDegree;

using doc::TextHAlign;
using doc::TextVAlign;

constexpr double kDefaultTextSize = 0.2;
// A picked height never falls below this.
constexpr double kMinPickedHeight = 1e-9;
// Each line lies this many text heights below the previous one.
constexpr double kLinePitch = 5.0 / 3.0;

struct JustifyWord {
    std::string_view word;
    TextJustification value;
};

constexpr std::array<JustifyWord, 21> kJustifyWords{{
    {"L", {TextHAlign::Left, TextVAlign::Baseline}},
    {"LEFT", {TextHAlign::Left, TextVAlign::Baseline}},
    {"C", {TextHAlign::Center, TextVAlign::Baseline}},
    {"CENTER", {TextHAlign::Center, TextVAlign::Baseline}},
    {"R", {TextHAlign::Right, TextVAlign::Baseline}},
    {"RIGHT", {TextHAlign::Right, TextVAlign::Baseline}},
    {"A", {TextHAlign::Aligned, TextVAlign::Baseline}},
    {"ALIGN", {TextHAlign::Aligned, TextVAlign::Baseline}},
    {"M", {TextHAlign::Middle, TextVAlign::Baseline}},
    {"MIDDLE", {TextHAlign::Middle, TextVAlign::Baseline}},
    {"F", {TextHAlign::Fit, TextVAlign::Baseline}},
    {"FIT", {TextHAlign::Fit, TextVAlign::Baseline}},
    {"TL", {TextHAlign::Left, TextVAlign::Top}},
    {"TC", {TextHAlign::Center, TextVAlign::Top}},
    {"TR", {TextHAlign::Right, TextVAlign::Top}},
    {"ML", {TextHAlign::Left, TextVAlign::Middle}},
    {"MC", {TextHAlign::Center, TextVAlign::Middle}},
    {"MR", {TextHAlign::Right, TextVAlign::Middle}},
    {"BL", {TextHAlign::Left, TextVAlign::Bottom}},
    {"BC", {TextHAlign::Center, TextVAlign::Bottom}},
    {"BR", {TextHAlign::Right, TextVAlign::Bottom}},
}};

const doc::Document* current_model(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    return entry != nullptr ? entry->model.get() : nullptr;
}

std::string four_decimals(double value) { return units::format_number(value, 4); }

// Empty command-line text is an empty answer.
bool is_enter(const Input& input) {
    if (std::holds_alternative<Input::Enter>(input.value)) return true;
    const auto* text = std::get_if<Input::Text>(&input.value);
    return text != nullptr && text->text.empty();
}

// The keyword an input chooses at `prompt`: a keyword input as it is, or
// typed text that names one of the prompt's keywords.
std::optional<std::string> chosen_keyword(const Input& input, const Prompt& prompt) {
    if (const auto* k = std::get_if<Input::Keyword>(&input.value)) return k->text;
    if (const auto* t = std::get_if<Input::Text>(&input.value)) return prompt.match_keyword(t->text);
    return std::nullopt;
}

}  // namespace

std::optional<TextJustification> parse_text_justification(std::string_view text) {
    const std::string upper = doc::text::ascii_upper(text);
    for (const JustifyWord& w : kJustifyWords) {
        if (upper == w.word) return w.value;
    }
    return std::nullopt;
}

double default_text_height(const Session& session) {
    const doc::Document* d = current_model(session);
    return d != nullptr ? d->header.get_f64("TEXTSIZE", kDefaultTextSize) : kDefaultTextSize;
}

std::string current_text_style(const Session& session) {
    const doc::Document* d = current_model(session);
    return d != nullptr ? d->header.get_str("TEXTSTYLE", "Standard") : std::string("Standard");
}

doc::EntityKind build_text_entity(const Session& session, double x, double y, std::string value, double height,
                                  double rotation, TextHAlign halign, TextVAlign valign) {
    doc::Text text;
    text.insert = doc::Vec3{x, y, 0.0};
    if (halign != TextHAlign::Left || valign != TextVAlign::Baseline) text.align_pt = doc::Vec3{x, y, 0.0};
    text.height = height;
    text.value = std::move(value);
    text.rotation = rotation;
    text.width_factor = 1.0;
    text.oblique = 0.0;
    text.style = current_text_style(session);
    text.halign = halign;
    text.valign = valign;
    return text;
}

// --- The interactive command ---------------------------------------------------

StepResult TextCommand::start(Session& session) {
    const doc::Document* d = current_model(session);
    if (d == nullptr) return std::unexpected(CommandError::no_document());
    const std::string style = current_text_style(session);
    const doc::TextStyle* record = d->text_style(style);
    const bool annotative = record != nullptr && record->annotative;
    session.history(fmt::format("Current text style:  \"{}\"  Text height:  {}  Annotative:  {}  Justify:  Left", style,
                                four_decimals(default_text_height(session)), annotative ? "Yes" : "No"));
    return StepOutcome::Continue;
}

Prompt TextCommand::prompt(const Session& session) const {
    if (choosing_justification_) {
        return Prompt("Enter an option", PromptAccept{.text = true})
            .with_keywords({"Left", "Center", "Right", "Align", "Middle", "Fit", "TL", "TC", "TR", "ML", "MC", "MR",
                            "BL", "BC", "BR"});
    }
    if (!start_) {
        return Prompt("Specify start point of text", PromptAccept{.point = true}).with_keywords({"Justify", "Style"});
    }
    if (!height_) {
        Prompt p = Prompt("Specify height", PromptAccept{.point = true, .number = true, .enter = true})
                       .with_default_owned(four_decimals(default_text_height(session)));
        p.base = start_;
        return p;
    }
    if (!rotation_) {
        Prompt p = Prompt("Specify rotation angle of text", PromptAccept{.point = true, .number = true, .enter = true})
                       .with_default("0");
        p.base = start_;
        return p;
    }
    return Prompt("Enter text", PromptAccept{.text = true, .enter = true});
}

StepResult TextCommand::step(Session& session, const Input& input) {
    if (choosing_justification_) {
        if (is_enter(input)) return StepOutcome::Continue;
        if (std::optional<std::string> word = chosen_keyword(input, prompt(session))) {
            if (auto j = parse_text_justification(*word)) justification_ = *j;
        } else if (const auto* t = std::get_if<Input::Text>(&input.value)) {
            if (auto j = parse_text_justification(t->text)) justification_ = *j;
        } else {
            return StepOutcome::Continue;
        }
        choosing_justification_ = false;
        return StepOutcome::Continue;
    }
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());

    if (!start_) {
        if (const auto* p = std::get_if<Input::Point>(&input.value)) {
            start_ = p->point;
        } else if (chosen_keyword(input, prompt(session)) == "Justify") {
            choosing_justification_ = true;
        }
        // Style is offered but the style always comes from TEXTSTYLE.
        return StepOutcome::Continue;
    }
    if (!height_) return height_step(session, input);
    if (!rotation_) return rotation_step(session, input);
    return text_step(session, input);
}

StepResult TextCommand::height_step(Session& session, const Input& input) {
    if (is_enter(input)) {
        height_ = default_text_height(session);
    } else if (const auto* p = std::get_if<Input::Point>(&input.value)) {
        // A picked height leaves TEXTSIZE alone.
        height_ = std::max((p->point - *start_).length(), kMinPickedHeight);
    } else if (const auto* t = std::get_if<Input::Text>(&input.value)) {
        const std::optional<double> typed = units::parse_distance(t->text);
        if (!typed || !std::isfinite(*typed) || !(*typed > 0.0)) {
            return std::unexpected(CommandError::plain("Requires a positive height."));
        }
        height_ = *typed;
        doc::make_mut(session.current_document()->model).header.set("TEXTSIZE", doc::HeaderValue::Real{*typed});
    }
    return StepOutcome::Continue;
}

StepResult TextCommand::rotation_step(Session& session, const Input& input) {
    if (is_enter(input)) {
        rotation_ = 0.0;
    } else if (const auto* p = std::get_if<Input::Point>(&input.value)) {
        const doc::Vec2 d = p->point - *start_;
        rotation_ = geom::normalize_angle(std::atan2(d.y, d.x));
    } else if (const auto* t = std::get_if<Input::Text>(&input.value)) {
        const auto settings = units::AngleSettings::from_document(session.current_document()->model->header);
        const std::optional<double> angle = is_angle_text(settings, t->text);
        if (!angle) return std::unexpected(CommandError::plain("Requires an angle."));
        rotation_ = *angle;
    }
    return StepOutcome::Continue;
}

StepResult TextCommand::text_step(Session& session, const Input& input) {
    if (is_enter(input)) return StepOutcome::Done;
    const auto* t = std::get_if<Input::Text>(&input.value);
    if (t == nullptr) return StepOutcome::Continue;
    const double h = *height_;
    const double down = *rotation_ - std::numbers::pi / 2.0;
    const double offset = static_cast<double>(lines_placed_) * kLinePitch * h;
    const doc::Vec2 at = *start_ + doc::Vec2{std::cos(down), std::sin(down)} * offset;
    auto added = session.add_entity(build_text_entity(session, at.x, at.y, t->text, h, *rotation_,
                                                      justification_.halign, justification_.valign));
    if (!added) return std::unexpected(std::move(added.error()));
    ++lines_placed_;
    return single_line_ ? StepOutcome::Done : StepOutcome::Continue;
}

std::expected<std::unique_ptr<InteractiveCommand>, CommandError> make_text_command(Session& session) {
    return std::make_unique<TextCommand>(session.lisp_running);
}

// --- The JSON run ----------------------------------------------------------------

std::expected<nlohmann::json, CommandError> text_run(Session& session, const nlohmann::json& params) {
    constexpr std::string_view kName = "text";
    auto at = required_point_param(kName, params, "at");
    if (!at) return std::unexpected(std::move(at.error()));
    const std::optional<std::string_view> value = str_param(params, "text");
    if (!value) return std::unexpected(CommandError::invalid_params(std::string(kName), "`text` is required"));
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());

    double height = default_text_height(session);
    if (const nlohmann::json* h = param_value(params, "height"); h != nullptr && h->is_number()) {
        height = h->get<double>();
    }
    // An infinite height would make a text that cannot be measured or drawn.
    if (!std::isfinite(height) || !(height > 0.0)) {
        return std::unexpected(CommandError::invalid_params(std::string(kName), "height must be positive"));
    }

    TextJustification justify;
    if (const std::optional<std::string_view> word = str_param(params, "justify")) {
        const std::optional<TextJustification> parsed = parse_text_justification(*word);
        if (!parsed) return std::unexpected(CommandError::invalid_params(std::string(kName), "unknown justification"));
        justify = *parsed;
    }

    double rotation = 0.0;
    if (const nlohmann::json* r = param_value(params, "rotation"); r != nullptr) {
        if (const std::optional<double> degrees = finite_number(*r)) rotation = *degrees * kDegree;
    }

    auto added = session.add_entity(build_text_entity(session, at->x, at->y, std::string(*value), height, rotation,
                                                      justify.halign, justify.valign));
    if (!added) return std::unexpected(std::move(added.error()));
    return handle_json(*added);
}

}  // namespace plandrix::engine::draw
