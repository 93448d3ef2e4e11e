#include "engine/cmd/tolerance/tolerance.hpp"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include <fmt/format.h>

#include "doc/document.hpp"
#include "doc/entity_kinds.hpp"
#include "doc/text.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::tolerance {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxFrameText = 4096;
constexpr std::size_t kMaxDatums = 3;
constexpr std::uint8_t kLastCharacteristic = 13;

CommandError refused(std::string message) { return CommandError::invalid_params("tolerance", std::move(message)); }

// The text that names no value or datum: empty or "none" in any case.
bool names_nothing(std::string_view text) {
    const std::string_view t = doc::text::trim(text);
    return t.empty() || doc::text::iequals(t, "none");
}

std::optional<std::uint8_t> characteristic(std::optional<doc::ToleranceSymbol> s) {
    if (!s || static_cast<std::uint8_t>(*s) > kLastCharacteristic) return std::nullopt;
    return static_cast<std::uint8_t>(*s);
}

std::string fcf_row_text(const doc::FcfRow& row, const std::string& height = {}, bool projected = false,
                         const std::string& datum_id = {}) {
    doc::FcfSpec spec;
    spec.rows.push_back(row);
    spec.height = height;
    spec.projected = projected;
    spec.datum_id = datum_id;
    return doc::fcf_text(spec);
}

// A number as the JSON writer writes it (10, 2.5), a text as given.
std::string number_or_text(const json& v) {
    if (v.is_number()) return v.dump();
    if (v.is_string()) return v.get<std::string>();
    return {};
}

std::optional<doc::FcfValue> tolerance_value_from_json(const json* v) {
    if (v == nullptr || v->is_null() || v->is_boolean() || v->is_array()) return std::nullopt;
    if (v->is_number()) return doc::FcfValue{v->dump(), std::nullopt, false};
    if (v->is_string()) return parse_tolerance_value(v->get_ref<const std::string&>());
    if (!v->is_object()) return std::nullopt;
    doc::FcfValue out;
    if (auto it = v->find("value"); it != v->end()) out.value = number_or_text(*it);
    if (auto it = v->find("material"); it != v->end() && it->is_string()) out.material = it->get<std::string>();
    if (auto it = v->find("diameter"); it != v->end() && it->is_boolean()) out.diameter = it->get<bool>();
    return out;
}

const json* member(const json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    const auto it = obj.find(std::string(key));
    return it == obj.end() ? nullptr : &*it;
}

std::expected<doc::FcfRow, CommandError> frame_row_from_json(const json& obj) {
    doc::FcfRow row;
    if (!obj.is_object()) return row;
    if (const json* s = member(obj, "symbol"); s != nullptr && s->is_string()) {
        const std::string_view text = doc::text::trim(s->get_ref<const std::string&>());
        if (!text.empty() && !doc::text::iequals(text, "none")) {
            std::optional<doc::ToleranceSymbol> found = doc::tolerance_symbol_from_name(text);
            char32_t c = 0;
            if (!found && doc::text::decode_utf8(text, 0, c) == text.size()) found = doc::tolerance_symbol_from_letter(c);
            const auto code = characteristic(found);
            if (!code) return std::unexpected(refused(fmt::format("unknown geometric characteristic `{}`", text)));
            row.symbol = static_cast<doc::ToleranceSymbol>(*code);
        }
    }
    row.tol1 = tolerance_value_from_json(member(obj, "tol1"));
    row.tol2 = tolerance_value_from_json(member(obj, "tol2"));
    if (const json* list = member(obj, "datums"); list != nullptr && list->is_array()) {
        for (std::size_t i = 0; i < list->size() && i < kMaxDatums; ++i) {
            const json& d = (*list)[i];
            if (d.is_string()) {
                row.datums.push_back(parse_datum(d.get_ref<const std::string&>()));
            } else if (d.is_object()) {
                doc::FcfDatum datum;
                if (const json* l = member(d, "letter"); l != nullptr && l->is_string()) datum.text = l->get<std::string>();
                if (const json* m = member(d, "material"); m != nullptr && m->is_string()) datum.material = m->get<std::string>();
                row.datums.push_back(std::move(datum));
            }
        }
    }
    return row;
}

doc::Tolerance tolerance_entity(std::string style, std::string text, doc::Vec2 at, double rotation) {
    doc::Tolerance t;
    t.insert = doc::Vec3{at.x, at.y, 0.0};
    t.dir = doc::Vec3{std::cos(rotation), std::sin(rotation), 0.0};
    t.style = std::move(style);
    t.text = std::move(text);
    return t;
}

}  // namespace

std::pair<std::string, std::optional<std::string>> split_material_suffix(std::string_view text) {
    if (text.size() >= 3) {
        const std::string ending = doc::text::ascii_upper(text.substr(text.size() - 3));
        for (const char* m : {"M", "L", "S"}) {
            if (ending == fmt::format("({})", m)) {
                // Trimmed at its end only.
                const std::string_view value = text.substr(0, text.size() - 3);
                const std::string_view inner = doc::text::trim(value);
                const std::size_t end = inner.empty() ? 0 : static_cast<std::size_t>(inner.data() - value.data()) + inner.size();
                return {std::string(value.substr(0, end)), std::string(m)};
            }
        }
    }
    return {std::string(text), std::nullopt};
}

doc::FcfValue parse_tolerance_value(std::string_view text) {
    std::string_view rest = doc::text::trim(text);
    doc::FcfValue out;
    for (std::string_view prefix : {"%%c", "%%C", "\u00D8", "\u00F8", "\u2300", "dia ", "DIA "}) {
        if (rest.starts_with(prefix)) {
            out.diameter = true;
            rest = doc::text::trim(rest.substr(prefix.size()));
            break;
        }
    }
    auto [value, material] = split_material_suffix(rest);
    out.value = std::move(value);
    out.material = std::move(material);
    return out;
}

doc::FcfDatum parse_datum(std::string_view text) {
    auto [letter, material] = split_material_suffix(doc::text::trim(text));
    return doc::FcfDatum{std::move(letter), std::move(material)};
}

bool frame_is_empty(std::string_view frame_text) {
    for (const doc::FcfRowCells& row : doc::parse_fcf_text(frame_text)) {
        for (const doc::FcfCell& cell : row) {
            for (const doc::FcfPiece& piece : cell) {
                const auto* t = std::get_if<doc::FcfPiece::Text>(&piece.value);
                if (t == nullptr || !doc::text::trim(t->text).empty()) return false;
            }
        }
    }
    return true;
}

std::string current_dimension_style(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return "Standard";
    const doc::HeaderValue* v = entry->model->header.get("DIMSTYLE");
    if (const auto* t = v == nullptr ? nullptr : std::get_if<doc::HeaderValue::Text>(&v->value)) return t->value;
    return "Standard";
}

std::expected<json, CommandError> run(Session& session, const json& params) {
    auto at = required_point_param("tolerance", params, "at");
    if (!at) return std::unexpected(std::move(at.error()));
    std::string text;
    if (const json* t = member(params, "text"); t != nullptr && t->is_string()) {
        text = std::string(doc::text::first_chars(t->get_ref<const std::string&>(), kMaxFrameText));
    } else {
        doc::FcfSpec spec;
        auto first = frame_row_from_json(params);
        if (!first) return std::unexpected(std::move(first.error()));
        spec.rows.push_back(std::move(*first));
        if (const json* l2 = member(params, "line2"); l2 != nullptr && l2->is_object()) {
            auto second = frame_row_from_json(*l2);
            if (!second) return std::unexpected(std::move(second.error()));
            spec.rows.push_back(std::move(*second));
        }
        if (const json* h = member(params, "height")) spec.height = number_or_text(*h);
        if (const json* p = member(params, "projected")) spec.projected = *p == json(true);
        if (const json* id = member(params, "datumId"); id != nullptr && id->is_string()) spec.datum_id = id->get<std::string>();
        text = doc::fcf_text(spec);
    }
    if (frame_is_empty(text)) return std::unexpected(refused("the feature control frame is empty"));
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    std::string style = current_dimension_style(session);
    if (const json* s = member(params, "style"); s != nullptr && s->is_string()) style = s->get<std::string>();
    if (entry->model->dim_style(style) == nullptr) {
        return std::unexpected(refused(fmt::format("no dimension style `{}`", style)));
    }
    double rotation = 0.0;
    if (const json* r = member(params, "rotation"); r != nullptr && r->is_number()) {
        rotation = r->get<double>() * std::numbers::pi / 180.0;
        if (!std::isfinite(rotation)) rotation = 0.0;
    }
    auto handle = session.add_entity(tolerance_entity(style, text, *at, rotation));
    if (!handle) return std::unexpected(std::move(handle.error()));
    return json{{"handle", handle->to_hex()}, {"text", text}};
}

// The command line.

namespace {

const std::vector<std::string>& characteristic_keywords() {
    static const std::vector<std::string> words = {
        "POsition", "COncentricity", "SYmmetry", "PArallelism", "PErpendicularity", "ANgularity", "CYlindricity",
        "Flatness", "CIrcularity", "STraightness", "SUrface", "LIne", "Runout", "TOtal", "None"};
    return words;
}

}  // namespace

ToleranceCommand::ToleranceCommand(const Session& session) : style(current_dimension_style(session)) {}

std::string ToleranceCommand::frame_text() const {
    doc::FcfRow row;
    if (symbol != kNoSymbol) row.symbol = static_cast<doc::ToleranceSymbol>(symbol);
    row.tol1 = tol1;
    row.tol2 = tol2;
    row.datums = datums;
    return fcf_row_text(row);
}

Prompt ToleranceCommand::prompt(const Session& /*session*/) const {
    if (stage == 0) {
        Prompt p("Enter geometric characteristic", PromptAccept{.text = true, .enter = true});
        p.keywords = characteristic_keywords();
        p.default_value = "Position";
        return p;
    }
    if (stage <= 5) {
        const std::string message = stage == 1   ? std::string("Enter first tolerance value")
                                    : stage == 2 ? std::string("Enter second tolerance value")
                                                 : fmt::format("Enter datum reference {}", stage - 2);
        Prompt p(message, PromptAccept{.text = true, .enter = true});
        p.default_value = "none";
        return p;
    }
    return Prompt("Enter tolerance location", PromptAccept{.point = true, .enter = true});
}

StepResult ToleranceCommand::finish_frame(Session& session) {
    stage = 6;
    if (frame_is_empty(frame_text())) {
        session.message("The feature control frame is empty.");
        return StepOutcome::Cancelled;
    }
    return StepOutcome::Continue;
}

doc::Tolerance ToleranceCommand::entity_at(doc::Vec2 point) const {
    return tolerance_entity(style, frame_text(), point, 0.0);
}

StepResult ToleranceCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    const bool enter = std::holds_alternative<Input::Enter>(input.value);
    const std::string* text = input.typed_text();
    if (stage == 6) {
        if (const auto* p = std::get_if<Input::Point>(&input.value)) {
            auto added = session.add_entity(entity_at(p->point));
            if (!added) return std::unexpected(std::move(added.error()));
            return StepOutcome::Done;
        }
        return enter ? StepOutcome::Done : StepOutcome::Continue;
    }
    if (!enter && text == nullptr) return StepOutcome::Continue;  // clicks wait for the location
    if (stage == 0) {
        if (text != nullptr && doc::text::iequals(doc::text::trim(*text), "none")) {
            symbol = kNoSymbol;
        } else if (text != nullptr) {
            const auto code = characteristic(doc::tolerance_symbol_from_name(doc::text::trim(*text)));
            if (!code) return std::unexpected(CommandError::plain("Requires a geometric characteristic or None."));
            symbol = *code;
        }
        stage = 1;
        return StepOutcome::Continue;
    }
    if (stage <= 2) {
        std::optional<doc::FcfValue> value;
        if (text != nullptr && !names_nothing(*text)) value = parse_tolerance_value(*text);
        (stage == 1 ? tol1 : tol2) = std::move(value);
        ++stage;
        return StepOutcome::Continue;
    }
    if (text == nullptr || names_nothing(*text)) return finish_frame(session);
    datums.push_back(parse_datum(*text));
    if (stage == 5) return finish_frame(session);
    ++stage;
    return StepOutcome::Continue;
}

std::vector<doc::EntityKind> ToleranceCommand::preview(const Session& /*session*/, doc::Vec2 cursor) const {
    if (stage != 6) return {};
    return {entity_at(cursor)};
}

CommandList commands() {
    CommandSpec row;
    row.name = "tolerance";
    row.label = "Tolerance...";
    row.menu_path = {"Dimension", "Tolerance..."};
    row.aliases = {"tol"};
    row.params_doc =
        "{at: [x, y], text? (the frame text, used instead of every frame parameter), symbol?, tol1?, tol2? "
        "(\"%%c0.1(M)\", a number or {value, material?, diameter?: bool}), datums?: [\"A(M)\", \"B\" | {letter, "
        "material?}] (first three), line2?: {symbol, tol1, tol2, datums}, height?, projected?: bool, datumId?, "
        "style? (default DIMSTYLE), rotation?: degrees} → {handle, text}";
    row.factory = [](Session& session) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
        return std::make_unique<ToleranceCommand>(session);
    };
    row.guard = [](const Session& session) { return require_document(session); };
    row.run = &run;
    row.records_undo = true;
    return {std::move(row)};
}

}  // namespace plandrix::engine::cmd::tolerance
