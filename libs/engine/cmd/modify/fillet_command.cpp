#include "engine/cmd/modify/fillet_command.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "engine/cmd/modify/fillet.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace plandrix::engine::cmd::modify::fillet {

namespace {

// An integer setting: an integer, a finite real rounded half away from
// zero, or a text holding a decimal integer; none for anything else.
std::optional<std::int64_t> header_int(const Session& session, std::string_view name) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::nullopt;
    const doc::HeaderValue* v = entry->model->header.get(name);
    if (v == nullptr) return std::nullopt;
    if (const auto* i = std::get_if<doc::HeaderValue::Int>(&v->value)) return i->value;
    if (const auto* r = std::get_if<doc::HeaderValue::Real>(&v->value)) {
        if (!std::isfinite(r->value) || std::abs(r->value) > 9e18) return std::nullopt;
        return static_cast<std::int64_t>(std::round(r->value));
    }
    if (const auto* t = std::get_if<doc::HeaderValue::Text>(&v->value)) {
        std::int64_t out = 0;
        const std::string& s = t->value;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        if (ec == std::errc{} && end == s.data() + s.size() && !s.empty()) return out;
    }
    return std::nullopt;
}

std::string four(double v) { return units::format_number(v, 4); }

std::string lower_trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.remove_suffix(1);
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

void set_real(Session& session, std::string_view name, double value) {
    doc::make_mut(session.current_document()->model).header.set(name, doc::HeaderValue::Real{value});
}

void set_int(Session& session, std::string_view name, std::int64_t value) {
    doc::make_mut(session.current_document()->model).header.set(name, doc::HeaderValue::Int{value});
}

// An option answered by its first letter: `on` sets the variable to 1,
// `off` to 0, an empty answer keeps it.
StepResult letter_option(Session& session, std::string_view answer, char on, char off, std::string_view name) {
    if (answer.empty()) return StepOutcome::Continue;
    if (answer.front() != on && answer.front() != off)
        return std::unexpected(CommandError::plain("Invalid option keyword."));
    set_int(session, name, answer.front() == on ? 1 : 0);
    return StepOutcome::Continue;
}

bool chammode_angle(const Session& session) { return header_int(session, "CHAMMODE") == 1; }

std::string angle_text(const Session& session, double radians) {
    return units::format_angle(radians, header_int(session, "AUNITS").value_or(0),
                               header_int(session, "AUPREC").value_or(0));
}

// The text of a typed answer: free text, or a keyword as text; Enter as
// empty text; none for anything else.
std::optional<std::string> answer_text(const Input& input) {
    if (const auto* t = std::get_if<Input::Text>(&input.value)) return t->text;
    if (const auto* k = std::get_if<Input::Keyword>(&input.value)) return k->text;
    if (std::holds_alternative<Input::Enter>(input.value)) return std::string{};
    return std::nullopt;
}

}  // namespace

std::expected<CornerMode, CommandError> chamfer_settings(const Session& session) {
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    if (chammode_angle(session))
        return CornerMode::length_angle(header_number(session, "CHAMFERC"), header_number(session, "CHAMFERD"));
    return CornerMode::distances(header_number(session, "CHAMFERA"), header_number(session, "CHAMFERB"));
}

bool trim_mode(const Session& session) { return header_int(session, "TRIMMODE") != 0; }

StepResult FilletChamferCommand::start(Session& session) {
    session.set_selection({});
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    const std::string mode = trim_mode(session) ? "TRIM" : "NOTRIM";
    if (!chamfer_) {
        session.history("Current settings: Mode = " + mode + ", Radius = " + four(header_number(session, "FILLETRAD")));
    } else if (chammode_angle(session)) {
        session.history("(" + mode + " mode) Current chamfer Length = " + four(header_number(session, "CHAMFERC")) +
                        ", Angle = " + angle_text(session, header_number(session, "CHAMFERD")));
    } else {
        session.history("(" + mode + " mode) Current chamfer Dist1 = " + four(header_number(session, "CHAMFERA")) +
                        ", Dist2 = " + four(header_number(session, "CHAMFERB")));
    }
    return StepOutcome::Continue;
}

Prompt FilletChamferCommand::prompt(const Session& session) const {
    PromptAccept value;
    value.number = true;
    value.text = true;
    value.enter = true;
    PromptAccept option;
    option.text = true;
    option.enter = true;
    PromptAccept pick;
    pick.point = true;
    pick.enter = true;
    const auto picking = [&](std::string message, std::vector<std::string> keywords) {
        Prompt p = Prompt(std::move(message), pick).with_keywords(std::move(keywords));
        p.pick_one = true;
        return p;
    };
    if (value_ == ValuePrompt::First && !chamfer_)
        return Prompt("Specify fillet radius", value).with_default_owned(four(header_number(session, "FILLETRAD")));
    if (value_ == ValuePrompt::First)
        return Prompt("Specify first chamfer distance", value).with_default_owned(four(header_number(session, "CHAMFERA")));
    if (value_ == ValuePrompt::Second)
        return Prompt("Specify second chamfer distance", value)
            .with_default_owned(four(header_number(session, "CHAMFERA")));
    switch (option_) {
    case OptionPrompt::TrimMode:
        return Prompt("Enter Trim mode option", option)
            .with_keywords({"Trim", "No trim"})
            .with_default(trim_mode(session) ? "Trim" : "No trim");
    case OptionPrompt::Method:
        return Prompt("Enter trim method", option)
            .with_keywords({"Distance", "Angle"})
            .with_default(chammode_angle(session) ? "Angle" : "Distance");
    case OptionPrompt::Length:
        return Prompt("Specify chamfer length on the first line", value)
            .with_default_owned(four(header_number(session, "CHAMFERC")));
    case OptionPrompt::Angle:
        return Prompt("Specify chamfer angle from the first line", value)
            .with_default_owned(angle_text(session, header_number(session, "CHAMFERD")));
    case OptionPrompt::None:
        break;
    }
    if (polyline_) return picking("Select 2D polyline", {});
    if (first_ && chamfer_)
        return picking("Select second line or shift-select to apply corner", {"Distance", "Angle", "Method"});
    if (first_) return picking("Select second object or shift-select to apply corner", {"Radius"});
    if (chamfer_)
        return picking("Select first line", {"Undo", "Polyline", "Distance", "Angle", "Trim", "mEthod", "Multiple"});
    return picking("Select first object", {"Undo", "Polyline", "Radius", "Trim", "Multiple"});
}

StepResult FilletChamferCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    if (value_ != ValuePrompt::None) return value_step(session, input);
    if (option_ != OptionPrompt::None) return option_step(session, input);
    if (std::holds_alternative<Input::Enter>(input.value)) return StepOutcome::Done;
    if (const auto* k = std::get_if<Input::Keyword>(&input.value)) return keyword_step(session, k->text);
    if (const auto* p = std::get_if<Input::Point>(&input.value)) return pick_step(session, p->point);
    if (const auto* s = std::get_if<Input::SnappedPoint>(&input.value)) return pick_step(session, s->snap.point);
    return StepOutcome::Continue;
}

StepResult FilletChamferCommand::value_step(Session& session, const Input& input) {
    const auto* text = std::get_if<Input::Text>(&input.value);
    const bool enter = std::holds_alternative<Input::Enter>(input.value);
    if (text == nullptr && !enter) return StepOutcome::Continue;
    std::optional<double> typed;
    if (text != nullptr) {
        typed = units::parse_distance(text->text);
        if (!typed || !std::isfinite(*typed) || *typed < 0.0)
            return std::unexpected(CommandError::plain("Requires a non-negative distance."));
    }
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    if (!chamfer_) {
        if (typed) set_real(session, "FILLETRAD", *typed);
        value_ = ValuePrompt::None;
    } else if (value_ == ValuePrompt::First) {
        if (typed) set_real(session, "CHAMFERA", *typed);
        value_ = ValuePrompt::Second;
    } else {
        set_real(session, "CHAMFERB", typed.value_or(header_number(session, "CHAMFERA")));
        value_ = ValuePrompt::None;
    }
    return StepOutcome::Continue;
}

StepResult FilletChamferCommand::option_step(Session& session, const Input& input) {
    const std::optional<std::string> raw = answer_text(input);
    if (!raw) return StepOutcome::Continue;
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    const std::string answer = lower_trimmed(*raw);
    const OptionPrompt asked = option_;
    option_ = OptionPrompt::None;
    switch (asked) {
    case OptionPrompt::TrimMode:
        return letter_option(session, answer, 't', 'n', "TRIMMODE");
    case OptionPrompt::Method:
        return letter_option(session, answer, 'a', 'd', "CHAMMODE");
    case OptionPrompt::Length:
        if (!answer.empty()) {
            const auto v = units::parse_distance(answer);
            if (!v || !std::isfinite(*v) || *v < 0.0)
                return std::unexpected(CommandError::plain("Requires a non-negative distance."));
            set_real(session, "CHAMFERC", *v);
        }
        option_ = OptionPrompt::Angle;
        break;
    case OptionPrompt::Angle:
        if (!answer.empty()) {
            const auto a = units::parse_angle(answer, header_int(session, "AUNITS").value_or(0));
            if (!a || !std::isfinite(a->radians) || a->radians < 0.0 || a->radians >= std::numbers::pi)
                return std::unexpected(CommandError::plain("Requires an angle from 0 to 180 degrees."));
            set_real(session, "CHAMFERD", a->radians);
        }
        break;
    case OptionPrompt::None:
        break;
    }
    return StepOutcome::Continue;
}

StepResult FilletChamferCommand::keyword_step(Session& session, std::string_view keyword) {
    if (keyword == "Trim") {
        option_ = OptionPrompt::TrimMode;
    } else if (keyword == "Undo") {
        if (snapshots_.empty()) {
            session.message("Nothing to undo.");
        } else {
            DocumentEntry* entry = session.current_document();
            if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
            // Settings changed during the run survive the undo.
            doc::Header header = entry->model->header;
            entry->model = snapshots_.back();
            snapshots_.pop_back();
            doc::make_mut(entry->model).header = std::move(header);
        }
        first_.reset();
        session.set_selection({});
    } else if (keyword == "Angle") {
        if (!chamfer_) return StepOutcome::Continue;
        if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
        set_int(session, "CHAMMODE", 1);
        option_ = OptionPrompt::Length;
    } else if (keyword == "Radius" || keyword == "Distance") {
        if (chamfer_) {
            if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
            set_int(session, "CHAMMODE", 0);
        }
        value_ = ValuePrompt::First;
    } else if (keyword == "mEthod" || keyword == "Method") {
        option_ = OptionPrompt::Method;
    } else if (keyword == "Multiple") {
        multiple_ = true;
    } else if (keyword == "Polyline") {
        polyline_ = true;
    }
    return StepOutcome::Continue;
}

StepResult FilletChamferCommand::pick_step(Session& session, doc::Vec2 point) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    auto picked = session.pick_near(session.target_space(), point, pick_tolerance(session));
    if (!picked) return std::unexpected(picked.error());
    if (!*picked) {
        session.message("*Invalid selection*");
        return StepOutcome::Continue;
    }
    const doc::Handle handle = **picked;
    if (polyline_) {
        doc::Shared<doc::Document> snapshot = entry->model;
        if (chamfer_) {
            auto mode = chamfer_settings(session);
            if (!mode) return std::unexpected(mode.error());
            auto count = chamfer_polyline(session, handle, *mode);
            if (!count) return std::unexpected(count.error());
            session.history(std::to_string(*count) + " lines were chamfered");
        } else {
            auto count = fillet_polyline(session, handle, header_number(session, "FILLETRAD"));
            if (!count) return std::unexpected(count.error());
            session.history(std::to_string(*count) + " lines were filleted");
        }
        snapshots_.push_back(std::move(snapshot));
        return corner_done(session);
    }
    if (!first_) {
        first_ = {handle, point};
        session.set_selection({handle});
        return StepOutcome::Continue;
    }
    CornerMode mode = CornerMode::fillet();
    if (chamfer_) {
        auto settings = chamfer_settings(session);
        if (!settings) return std::unexpected(settings.error());
        mode = *settings;
    }
    doc::Shared<doc::Document> snapshot = entry->model;
    auto made = fillet_chamfer_objects(session, first_->first, first_->second, handle, point,
                                       header_number(session, "FILLETRAD"), mode, trim_mode(session));
    if (!made) {
        session.history(made.error().message());
        first_.reset();
        session.set_selection({});
        return StepOutcome::Continue;
    }
    snapshots_.push_back(std::move(snapshot));
    return corner_done(session);
}

StepResult FilletChamferCommand::corner_done(Session& session) {
    first_.reset();
    polyline_ = false;
    session.set_selection({});
    return multiple_ ? StepOutcome::Continue : StepOutcome::Done;
}

}  // namespace plandrix::engine::cmd::modify::fillet
