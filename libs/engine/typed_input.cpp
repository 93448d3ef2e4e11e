// Text typed at the command line or read from a script becomes session
// input here: lines are cut into items that start commands, answer prompts,
// run commands with JSON parameters or reach LISP, and each answer is read as
// a keyword, a point in one of its typed forms, a distance along the rubber
// band or a tracking line, a point modifier, or free text.

#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmdline.hpp"
#include "engine/grid_snap.hpp"
#include "engine/lisp_hooks.hpp"
#include "engine/point_text.hpp"
#include "engine/session.hpp"
#include "engine/snap_modes.hpp"
#include "engine/tracking.hpp"
#include "engine/units.hpp"

namespace plandrix::engine {

namespace {

using doc::Vec2;

// A prompt that takes free text and neither a point nor a number.
bool is_text_prompt(const Prompt& p) { return p.accept.text && !p.accept.point && !p.accept.number; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// LISP typed bare or after "!" (a lone "!" is no LISP).
bool looks_like_lisp(std::string_view text) {
    return (!text.empty() && text.front() == '(') || (text.size() >= 2 && text.front() == '!');
}

// ".x", ".y", ".z", ".xy", ".xz", ".yz" in any case.
std::optional<PointModifier::Filter> parse_point_filter(std::string_view text) {
    const std::string t = doc::text::ascii_lower(text);
    if (t.size() < 2 || t.size() > 3 || t.front() != '.') return std::nullopt;
    const std::string_view axes = std::string_view(t).substr(1);
    if (axes != "x" && axes != "y" && axes != "z" && axes != "xy" && axes != "xz" && axes != "yz") return std::nullopt;
    PointModifier::Filter f;
    f.take_x = axes.find('x') != std::string_view::npos;
    f.take_y = axes.find('y') != std::string_view::npos;
    f.take_z = axes.find('z') != std::string_view::npos;
    return f;
}

// A decimal floating-point number and nothing else.
bool is_decimal_number(std::string_view text) {
    if (text.empty()) return false;
    const std::string s(text);
    char* end = nullptr;
    (void)std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return false;
    // strtod also reads "inf", "nan" and hexadecimal forms.
    for (char c : s) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    }
    return true;
}

// The shortest decimal text that reads back as the value, without exponent.
std::string real_text(double v) {
    std::string s = fmt::format("{}", v);
    if (s.find_first_of("eE") == std::string::npos) return s;
    for (int precision = 1; precision <= 340; ++precision) {
        s = fmt::format("{:.{}f}", v, precision);
        if (std::strtod(s.c_str(), nullptr) == v) return s;
    }
    return s;
}

Vec2 unit_or(Vec2 d, Vec2 fallback) {
    const double len = std::hypot(d.x, d.y);
    if (!std::isfinite(len) || len == 0.0) return fallback;
    return len > 1e-9 ? Vec2{d.x / len, d.y / len} : d;
}

}  // namespace

// --- Lines and scripts ------------------------------------------------------

std::expected<void, CommandError> Session::submit_line(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (const std::optional<Prompt> p = prompt(); p && is_text_prompt(*p)) return typed_point(line, true);
    std::string_view rest = line;
    if (!active && !trim_blanks(rest).empty()) {
        while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    }
    return typed_line(rest, false);
}

std::expected<void, CommandError> Session::typed_line(std::string_view line, bool script) {
    std::optional<std::string_view> rest = line;
    bool may_start = true;
    while (rest) {
        if (active && script) {
            if (const std::optional<Prompt> p = prompt(); p && is_text_prompt(*p) && p->keywords.empty()) {
                return typed_point(*rest, true);
            }
        }
        if (!active) {
            if (!may_start) return {};
            const std::string_view all = trim_blanks(*rest);
            const std::size_t space = all.find(' ');
            if (space != std::string_view::npos) {
                std::string_view params = all.substr(space + 1);
                while (!params.empty() && is_blank(params.front())) params.remove_prefix(1);
                if (!params.empty() && params.front() == '{') {
                    const std::string typed_name(all.substr(0, space));
                    nlohmann::json parsed;
                    try {
                        parsed = nlohmann::json::parse(trim_blanks(params));
                    } catch (const nlohmann::json::exception& e) {
                        return std::unexpected(CommandError::invalid_params(typed_name, e.what()));
                    }
                    const std::string name = resolve_command(doc::text::ascii_lower(typed_name));
                    auto result = run_command_json(name, parsed);
                    if (!result) return std::unexpected(std::move(result.error()));
                    if (!result->is_null()) history(result->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
                    return {};
                }
            }
        }
        auto [item, remainder] = cmdline::split_line(*rest);
        rest = remainder;
        std::expected<void, CommandError> done;
        const std::string_view trimmed = trim_blanks(item);
        if (active) {
            done = typed_point(item, true);
        } else if (lisp_run && lisp_run->wants_input() && lisp_run->request.kind <= 1 && lisp_input_prompt(*this)) {
            done = typed_point(item, true);
        } else if (trimmed.empty()) {
            done = handle_input(Input::Enter{});
        } else if (looks_like_lisp(trimmed)) {
            std::string_view expression = trimmed;
            if (expression.front() == '!') expression.remove_prefix(1);
            auto value = eval_lisp_text(*this, expression, LispTextContext::CommandLine);
            if (!value) history(std::move(value.error()));
        } else {
            done = start_command(item);
        }
        if (!done) return done;
        may_start = script;
    }
    return {};
}

std::expected<void, CommandError> Session::run_script(std::string_view text) {
    if (script_running) {
        return std::unexpected(
            CommandError::invalid_params("script", "a script is already running; nested scripts are not supported"));
    }
    script_running = true;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
        const std::string_view content = trim_blanks(line);
        if (!content.empty() && content.front() == ';') continue;
        auto done = typed_line(line, true);
        if (!done) {
            script_running = false;
            return done;
        }
    }
    script_running = false;
    return {};
}

// --- One typed answer -------------------------------------------------------

std::optional<PointModifier> Session::typed_modifier(std::string_view text, const Prompt& p) {
    std::string_view t = text;
    while (!t.empty() && (t.front() == '_' || t.front() == '\'')) t.remove_prefix(1);
    if (t.empty()) return std::nullopt;

    if (t.front() == '<') {
        std::string_view angle_text = t.substr(1);
        if (!angle_text.empty() && angle_text.front() == '<') angle_text = t;
        const std::optional<double> angle = is_angle_text(angle_settings(), angle_text);
        const Vec2 base = p.base ? *p.base : lastpoint;
        if (!angle || !std::isfinite(*angle) || !base.is_finite()) return std::nullopt;
        const Vec2 dir{std::cos(*angle), std::sin(*angle)};
        if (!dir.is_finite()) return std::nullopt;
        std::string_view shown = trim_blanks(t);
        while (!shown.empty() && (shown.front() == '_' || shown.front() == '\'' || shown.front() == '<'))
            shown.remove_prefix(1);
        history("Angle Override: " + std::string(shown));
        return PointModifier{PointModifier::AngleOverride{base, dir}};
    }
    if (auto filter = parse_point_filter(t)) return PointModifier{*filter};
    if (auto modes = parse_osnap_mode(t)) return PointModifier{PointModifier::SnapOverride{*modes}};
    const std::string lower = doc::text::ascii_lower(t);
    if (lower == "from" || lower == "fro") return PointModifier{PointModifier::From{}};
    if (lower == "m2p" || lower == "mtp") return PointModifier{PointModifier::MidBetween{}};
    if (lower == "tt") return PointModifier{PointModifier::TempTrack{}};
    if (lower == "tk" || (lower.size() >= 3 && lower.size() <= 8 && std::string_view("tracking").starts_with(lower))) {
        return PointModifier{PointModifier::Tracking{}};
    }
    return std::nullopt;
}

std::expected<void, CommandError> Session::typed_point(std::string_view raw, bool allow_lisp) {
    const std::string_view text = trim_blanks(raw);
    const std::optional<Prompt> current_prompt = prompt();
    if (!current_prompt) return {};
    const Prompt& p = *current_prompt;
    if (text.empty()) return handle_input(Input::Enter{});

    const units::AngleSettings angles = angle_settings();
    const bool modifier_block = p.accept.point && !p.pick_one && !p.accept.select &&
                                (p.verbatim || p.message.size() < 6 || !p.message.starts_with("Select"));
    if (modifier_block) {
        if (!p.match_keyword(text)) {
            if (std::optional<PointModifier> modifier = typed_modifier(text, p)) {
                const bool replaces = std::holds_alternative<PointModifier::SnapOverride>(modifier->value) &&
                                      !point_modifiers.empty() &&
                                      std::holds_alternative<PointModifier::SnapOverride>(point_modifiers.back().value);
                if (point_modifiers.size() >= kMaxPointModifiers) {
                    message("Too many point modifiers.");
                } else if (replaces) {
                    point_modifiers.back() = std::move(*modifier);
                } else {
                    point_modifiers.push_back(std::move(*modifier));
                }
                return {};
            }
        }
        if (!point_modifiers.empty()) {
            const bool coordinates = parse_point_text(text, lastpoint, angles).has_value();
            const std::optional<double> d = units::parse_distance(text);
            if (const auto* t = std::get_if<PointModifier::Tracking>(&point_modifiers.back().value);
                t != nullptr && t->last && !coordinates && d) {
                const Vec2 from = *t->last;
                const Vec2 towards = cursor.value_or(from);
                const Vec2 delta{towards.x - from.x, towards.y - from.y};
                const Vec2 axis = std::abs(delta.x) >= std::abs(delta.y) ? Vec2{delta.x, 0.0} : Vec2{0.0, delta.y};
                const Vec2 dir = unit_or(axis, Vec2{1.0, 0.0});
                return input_point(Vec2{from.x + *d * dir.x, from.y + *d * dir.y});
            }
            if (const auto* a = std::get_if<PointModifier::AngleOverride>(&point_modifiers.back().value)) {
                if (coordinates) {
                    point_modifiers.pop_back();
                } else if (d) {
                    const Vec2 at{a->base.x + *d * a->direction.x, a->base.y + *d * a->direction.y};
                    point_modifiers.pop_back();
                    return input_point(at);
                }
            }
        }
    }

    if (text.front() == '\'') return start_command(text);

    if (allow_lisp && looks_like_lisp(text) && !p.accept.text && !lisp_running &&
        !(lisp_run && lisp_run->wants_input() && lisp_run->request.kind <= 1 && lisp_input_prompt(*this))) {
        std::string_view expression = text;
        if (expression.front() == '!') expression.remove_prefix(1);
        auto value = eval_lisp_text(*this, expression, LispTextContext::PromptAnswer);
        if (!value) {
            history(std::move(value.error()));
            return {};
        }
        using V = LispTextValue;
        if (std::holds_alternative<V::NoValue>(value->value) || std::holds_alternative<V::Nil>(value->value)) return {};
        if (const auto* i = std::get_if<std::int64_t>(&value->value)) return typed_point(std::to_string(*i), false);
        if (const auto* r = std::get_if<double>(&value->value)) return typed_point(real_text(*r), false);
        if (const auto* s = std::get_if<std::string>(&value->value)) return typed_point(*s, false);
        if (const auto* pt = std::get_if<V::Point>(&value->value)) return handle_input(Input::Point{pt->point});
        history("Invalid input: " + std::get<V::Other>(value->value).printed);
        return {};
    }

    bool skip_keywords = false;
    if (p.accept.select) {
        std::string word = doc::text::ascii_lower(text);
        if (!word.empty() && word.front() == '_') word.erase(0, 1);
        skip_keywords = word == "l" || word == "p" || word == "all" || word == "last" || word == "previous";
    }
    if (!skip_keywords) {
        std::optional<std::string> keyword = p.match_keyword(text);
        if (!keyword && text.front() == '_') keyword = p.match_keyword(text.substr(1));
        if (keyword && !(p.accept.number && is_decimal_number(text))) return handle_input(Input::Keyword{*keyword});
    }

    if (p.accept.point) {
        if (const std::optional<Vec2> point = parse_point_text(text, lastpoint, angles)) {
            last_relative_polar = parse_relative_polar(text, angles.aunits);
            return handle_input(Input::Point{*point});
        }
        const std::optional<double> d = units::parse_distance(text);
        if (d && !p.accept.number) {
            if (tracking.current && cursor) {
                if (const auto line = tracking_direction(*tracking.current)) {
                    const Vec2 dir = line->second;
                    const double len = std::hypot(dir.x, dir.y);
                    if (std::isfinite(len) && len >= 1e-9) {
                        return handle_input(
                            Input::Point{Vec2{line->first.x + *d * dir.x, line->first.y + *d * dir.y}});
                    }
                }
            }
            if (p.base) {
                const Vec2 base = *p.base;
                Vec2 towards = cursor.value_or(base);
                if (snap_settings().orthomode && !p.no_ortho) towards = constrain_ortho(snap_settings(), base, towards);
                const Vec2 dir = unit_or(Vec2{towards.x - base.x, towards.y - base.y}, Vec2{0.0, 0.0});
                const Vec2 at = (dir.x == 0.0 && dir.y == 0.0) ? Vec2{base.x + *d, base.y}
                                                                : Vec2{base.x + *d * dir.x, base.y + *d * dir.y};
                return handle_input(Input::Point{at});
            }
        }
    }
    return handle_input(Input::Text{std::string(text)});
}

}  // namespace plandrix::engine
