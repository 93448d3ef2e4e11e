#include "engine/command_defaults.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>
#include <string>

#include <fmt/format.h>

#include "doc/dim_style.hpp"
#include "doc/hatch_patterns.hpp"
#include "engine/units.hpp"
#include "doc/text.hpp"
#include "engine/session.hpp"
#include "engine/sysvars.hpp"

namespace plandrix::engine {

using nlohmann::json;

namespace {

// The session switches served here, by name.
bool* session_switch(DraftingSettings& settings, std::string_view name) {
    if (name == "ATTREQ") return &settings.attreq;
    if (name == "AUDITCTL") return &settings.auditctl;
    if (name == "TRANSPARENCYDISPLAY") return &settings.transparency_display;
    return nullptr;
}

const bool* session_switch(const DraftingSettings& settings, std::string_view name) {
    return session_switch(const_cast<DraftingSettings&>(settings), name);
}

// A whole number: a JSON integer or boolean, a whole float below 1e15 in
// magnitude, or a text of a signed decimal integer.
std::optional<std::int64_t> whole_number(const json& value) {
    if (value.is_number_float()) {
        const double v = value.get<double>();
        if (!std::isfinite(v) || std::trunc(v) != v || std::abs(v) >= 1e15) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    return sysvars::value_as_int(value);
}

// How a new value is checked.
enum class Check : std::uint8_t { OneOf, Range, AtLeast, AnyNumber, Angle, PatternName, BlockName, ReadOnly };
enum class Kind : std::uint8_t { Integer, Real, RealByMeasurement, Text };

struct Row {
    std::string_view name;
    Kind kind;
    Check check;
    // Number checks: the value must lie above `low` rather than at it.
    bool strict = false;
    double low = 0.0;
    double high = 0.0;
    std::vector<std::int64_t> list = {};
    double imperial = 0.0;
    double metric = 0.0;
    std::string_view text = {};
};

const std::vector<std::int64_t> k01 = {0, 1};
const std::vector<std::int64_t> k012 = {0, 1, 2};

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"CENTEREXE", Kind::RealByMeasurement, Check::AtLeast, false, 0, 0, {}, 0.12, 3.5},
        {"CHAMFERA", Kind::Real, Check::AtLeast},
        {"CHAMFERB", Kind::Real, Check::AtLeast},
        {"CHAMFERC", Kind::Real, Check::AtLeast},
        {"CHAMFERD", Kind::Real, Check::Angle},
        {"CHAMMODE", Kind::Integer, Check::OneOf, false, 0, 0, k01},
        {"CIRCLERAD", Kind::Real, Check::AtLeast},
        {"CMLJUST", Kind::Integer, Check::OneOf, false, 0, 0, k012},
        {"CMLSCALE", Kind::RealByMeasurement, Check::AnyNumber, false, 0, 0, {}, 1.0, 20.0},
        {"CPLOTSTYLE", Kind::Text, Check::ReadOnly, false, 0, 0, {}, 0, 0, "ByLayer"},
        {"DIMASSOC", Kind::Integer, Check::OneOf, false, 0, 0, k012, 2},
        {"DONUTID", Kind::Real, Check::AtLeast, false, 0, 0, {}, 0.5},
        {"DONUTOD", Kind::Real, Check::AtLeast, true, 0, 0, {}, 1.0},
        {"EDGEMODE", Kind::Integer, Check::OneOf, false, 0, 0, k01},
        {"HPANG", Kind::Real, Check::Angle},
        {"HPDLGMODE", Kind::Integer, Check::OneOf, false, 0, 0, k01, 1},
        {"HPNAME", Kind::Text, Check::PatternName, false, 0, 0, {}, 0, 0, "ANSI31"},
        {"HPSCALE", Kind::Real, Check::AtLeast, true, 0, 0, {}, 1.0},
        {"INSNAME", Kind::Text, Check::BlockName},
        {"LWDEFAULT", Kind::Integer, Check::OneOf, false, 0, 0,
         {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211}, 25},
        {"OFFSETDIST", Kind::Real, Check::AnyNumber, false, 0, 0, {}, -1.0},
        {"OFFSETERASE", Kind::Integer, Check::OneOf, false, 0, 0, k01},
        {"OFFSETLAYER", Kind::Integer, Check::OneOf, false, 0, 0, k01},
        {"POLYSIDES", Kind::Integer, Check::Range, false, 3, 1024, {}, 4},
        {"PROJMODE", Kind::Integer, Check::OneOf, false, 0, 0, k012, 1},
        {"REVCLOUDARCLEN", Kind::RealByMeasurement, Check::AtLeast, true, 0, 0, {}, 0.5, 15.0},
        {"SPLINESEGS", Kind::Integer, Check::Range, false, -32768, 32767, {}, 8},
        {"SPLKNOTS", Kind::Integer, Check::OneOf, false, 0, 0, k012},
        {"TEXTFILL", Kind::Integer, Check::OneOf, false, 0, 0, k01, 1},
        {"TRIMEXTENDMODE", Kind::Integer, Check::OneOf, false, 0, 0, k01, 1},
        {"TRIMMODE", Kind::Integer, Check::OneOf, false, 0, 0, k01, 1},
        {"WIPEOUTFRAME", Kind::Integer, Check::OneOf, false, 0, 0, k012, 1},
        {"XCLIPFRAME", Kind::Integer, Check::OneOf, false, 0, 0, k012, 2},
    };
    return table;
}

const Row* find_row(std::string_view name) {
    for (const Row& r : rows()) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

// The wording of a row's check in its refusal.
std::string wording(const Row& r) {
    switch (r.check) {
        case Check::OneOf: {
            std::string out;
            for (std::int64_t v : r.list) out += (out.empty() ? "" : ", ") + std::to_string(v);
            return out;
        }
        case Check::Range: return fmt::format("{} to {}", r.low, r.high);
        case Check::AtLeast: return r.strict ? "a number above 0" : "a number of at least 0";
        case Check::AnyNumber: return "a number";
        case Check::Angle: return "an angle";
        case Check::PatternName: return "a hatch pattern name";
        case Check::BlockName: return "a name, or . for none";
        case Check::ReadOnly: break;
    }
    return "";
}

CommandError refusal(const Row& r) {
    if (r.check == Check::ReadOnly) return CommandError::invalid_params("setvar", std::string(r.name) + " is read-only");
    return CommandError::invalid_params("setvar", fmt::format("invalid value for {} ({})", r.name, wording(r)));
}

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegrees = 57.29577951308232;

double reduce_angle(double r) {
    double a = std::fmod(r, kTwoPi);
    if (a < 0) a += kTwoPi;
    if (!(a < kTwoPi) || !std::isfinite(a)) a = 0.0;
    return a;
}

double default_real(const Row& r, const doc::Header& header) {
    if (r.kind == Kind::RealByMeasurement) {
        const doc::HeaderValue* m = header.get("MEASUREMENT");
        if (m != nullptr && m->as_i64() == 1) return r.metric;
    }
    return r.imperial;
}

// The header's value read as a real: integers converted, texts parsed;
// points, unparsable texts and non-finite values give none.
std::optional<double> header_real(const doc::HeaderValue& v) {
    if (const auto* i = std::get_if<doc::HeaderValue::Int>(&v.value)) return static_cast<double>(i->value);
    if (const auto* r = std::get_if<doc::HeaderValue::Real>(&v.value)) {
        if (std::isfinite(r->value)) return r->value;
        return std::nullopt;
    }
    if (const auto* t = std::get_if<doc::HeaderValue::Text>(&v.value)) {
        const std::string text(doc::text::trim(t->value));
        char* end = nullptr;
        const double d = std::strtod(text.c_str(), &end);
        if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

// The new value as the row stores it; none when the check refuses it.
std::optional<doc::HeaderValue> checked_value(const Session& session, const Row& r, const json& value) {
    switch (r.check) {
        case Check::OneOf: {
            const auto v = whole_number(value);
            if (!v || std::find(r.list.begin(), r.list.end(), *v) == r.list.end()) return std::nullopt;
            return doc::HeaderValue::Int{*v};
        }
        case Check::Range: {
            const auto v = whole_number(value);
            if (!v || *v < r.low || *v > r.high) return std::nullopt;
            return doc::HeaderValue::Int{*v};
        }
        case Check::AtLeast:
        case Check::AnyNumber: {
            const auto v = sysvars::value_as_real(value);
            if (!v || !std::isfinite(*v)) return std::nullopt;
            if (r.check == Check::AtLeast && (r.strict ? !(*v > r.low) : !(*v >= r.low))) return std::nullopt;
            return doc::HeaderValue::Real{*v};
        }
        case Check::Angle: {
            std::optional<double> radians;
            if (value.is_number()) {
                radians = value.get<double>() / kDegrees;
            } else if (value.is_string()) {
                const DocumentEntry* entry = session.current_document();
                const std::int64_t aunits =
                    entry != nullptr ? units::AngleSettings::from_document(entry->model->header).aunits : 0;
                if (auto a = units::parse_angle(value.get_ref<const std::string&>(), aunits)) radians = a->radians;
            }
            if (!radians || !std::isfinite(*radians)) return std::nullopt;
            return doc::HeaderValue::Real{reduce_angle(*radians)};
        }
        case Check::PatternName: {
            if (!value.is_string()) return std::nullopt;
            const std::string name = doc::text::ascii_upper(doc::text::trim(value.get_ref<const std::string&>()));
            if (!doc::builtin_hatch_pattern(name)) return std::nullopt;
            return doc::HeaderValue::Text{name};
        }
        case Check::BlockName: {
            if (!value.is_string()) return std::nullopt;
            const std::string_view name = doc::text::trim(value.get_ref<const std::string&>());
            std::size_t chars = 0;
            for (unsigned char c : name) chars += (c & 0xC0) != 0x80 ? 1 : 0;
            if (chars > 255) return std::nullopt;
            return doc::HeaderValue::Text{name == "." ? std::string() : std::string(name)};
        }
        case Check::ReadOnly: break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<json> command_default_sysvar(const Session& session, std::string_view name) {
    if (const bool* on = session_switch(session.settings, name)) return *on ? 1 : 0;
    const Row* r = find_row(name);
    const DocumentEntry* entry = session.current_document();
    if (r == nullptr || entry == nullptr) return std::nullopt;
    const doc::Header& header = entry->model->header;
    const doc::HeaderValue* stored = header.get(r->name);
    switch (r->kind) {
        case Kind::Integer: {
            std::optional<std::int64_t> v = stored != nullptr ? stored->as_i64() : std::nullopt;
            return json(v.value_or(static_cast<std::int64_t>(r->imperial)));
        }
        case Kind::Real:
        case Kind::RealByMeasurement: {
            std::optional<double> v = stored != nullptr ? header_real(*stored) : std::nullopt;
            const double value = v.value_or(default_real(*r, header));
            return json(r->check == Check::Angle ? value * kDegrees : value);
        }
        case Kind::Text: {
            if (stored != nullptr) {
                if (const auto* t = std::get_if<doc::HeaderValue::Text>(&stored->value)) return json(t->value);
            }
            return json(std::string(r->text));
        }
    }
    return std::nullopt;
}

std::optional<std::expected<void, CommandError>> set_command_default_sysvar(Session& session, std::string_view name,
                                                                            const json& value) {
    if (bool* on = session_switch(session.settings, name)) {
        const auto v = whole_number(value);
        if (v != 0 && v != 1) {
            return std::unexpected(
                CommandError::invalid_params("setvar", fmt::format("invalid value for {} (0 or 1)", name)));
        }
        *on = v == 1;
        return std::expected<void, CommandError>{};
    }
    const Row* r = find_row(name);
    if (r == nullptr) return std::nullopt;
    if (r->check == Check::ReadOnly) return std::unexpected(refusal(*r));
    std::optional<doc::HeaderValue> stored = checked_value(session, *r, value);
    if (!stored) return std::unexpected(refusal(*r));
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    doc::make_mut(entry->model).header.set(r->name, std::move(*stored));
    return std::expected<void, CommandError>{};
}

bool command_default_read_only(std::string_view name) { return name == "CPLOTSTYLE"; }

void add_listed_sysvars(const Session& session, json& out) {
    auto add = [&](std::string_view name) {
        std::string key(name);
        if (out.contains(key)) return;
        if (auto v = sysvars::get_var(session, name)) out[key] = std::move(*v);
    };
    for (const std::string_view name : {"AUDITCTL", "ATTREQ", "TRANSPARENCYDISPLAY"}) add(name);
    for (const Row& r : rows()) add(r.name);
    for (const auto& [name, key] : doc::DimStyle::variable_fields()) add(name);
}

}  // namespace plandrix::engine
