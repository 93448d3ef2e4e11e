#include "io/payload/json.hpp"

#include "doc/json_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>


namespace plandrix::io::payload {

using nlohmann::json;

namespace {

PayloadError fail(std::string message) { return PayloadError{std::move(message)}; }

// Builds the value tree while refusing a key met twice in one object and
// nesting beyond the limit.
class StrictBuilder : public nlohmann::json_sax<json> {
public:
    json root;
    std::string error;

    bool null() override { return put(json(nullptr)); }
    bool boolean(bool v) override { return put(json(v)); }
    bool number_integer(number_integer_t v) override { return put(json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(json(v)); }
    bool string(string_t& v) override { return put(json(std::move(v))); }
    bool binary(binary_t&) override { return refuse("binary values are not JSON text"); }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        json& obj = *stack_.back();
        if (obj.contains(k)) return refuse(fmt::format("duplicate field `{}`", k));
        key_ = std::move(k);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        if (error.empty()) error = fmt::format("{} (at byte {})", ex.what(), position);
        return false;
    }

private:
    bool refuse(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }
    json* place(json v) {
        if (stack_.empty()) {
            root = std::move(v);
            return &root;
        }
        json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        json& slot = parent[key_];
        slot = std::move(v);
        return &slot;
    }
    bool put(json v) {
        place(std::move(v));
        return true;
    }
    bool open(json v) {
        if (stack_.size() >= kMaxJsonDepth) return refuse("nesting too deep");
        stack_.push_back(place(std::move(v)));
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }
    std::vector<json*> stack_;
    std::string key_;
};

const char* json_type(const json& v) { return v.type_name(); }

}  // namespace

// ---------------------------------------------------------------------------
// Writing

void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

JsonWriter& JsonWriter::begin_object() {
    before_value();
    out_ += '{';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::end_object() {
    out_ += '}';
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::begin_array() {
    before_value();
    out_ += '[';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::end_array() {
    out_ += ']';
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view k) {
    before_value();
    append_quoted(k);
    out_ += ':';
    after_key_ = true;
    return *this;
}

JsonWriter& JsonWriter::null() {
    before_value();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::boolean(bool b) {
    before_value();
    out_ += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::u64(std::uint64_t v) {
    before_value();
    out_ += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::i64(std::int64_t v) {
    before_value();
    out_ += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::f64(double v, double fallback) {
    if (!std::isfinite(v)) v = std::isfinite(fallback) ? fallback : 0.0;
    before_value();
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string t(buf, res.ptr);
    // "1e+21" and "1.5e-7": no zero padding in the exponent.
    if (auto e = t.find('e'); e != std::string::npos) {
        std::size_t digits = e + 2;
        while (digits + 1 < t.size() && t[digits] == '0') t.erase(digits, 1);
    } else if (t.find('.') == std::string::npos) {
        t += ".0";
    }
    out_ += t;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view s) {
    before_value();
    append_quoted(s);
    return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json_text) {
    before_value();
    out_ += json_text;
    return *this;
}

void JsonWriter::append_quoted(std::string_view raw_text) {
    // The same escaping and UTF-8 repair as every other JSON text we write.
    doc::append_json_string(out_, raw_text);
}

// ---------------------------------------------------------------------------
// Reading

Read<json> parse_json(std::string_view text) {
    if (text.size() > kMaxPayloadBytes) return std::unexpected(fail("payload text too long"));
    StrictBuilder builder;
    const bool ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true);
    if (!ok) return std::unexpected(fail(builder.error.empty() ? "not valid JSON" : builder.error));
    return std::move(builder.root);
}

Read<RecordReader> RecordReader::open(const json& value, std::initializer_list<std::string_view> keys,
                                      std::size_t required_in_array) {
    RecordReader r;
    r.value_ = &value;
    r.keys_.assign(keys.begin(), keys.end());
    if (value.is_object()) return r;
    if (value.is_array()) {
        if (value.size() > r.keys_.size())
            return std::unexpected(fail(fmt::format("array of {} values for a record of {}", value.size(), r.keys_.size())));
        if (value.size() < required_in_array)
            return std::unexpected(fail(fmt::format("array of {} values, at least {} expected", value.size(), required_in_array)));
        return r;
    }
    return std::unexpected(fail(fmt::format("expected an object, found {}", json_type(value))));
}

const json* RecordReader::find(std::string_view key) const {
    if (value_->is_object()) {
        auto it = value_->find(key);
        return it == value_->end() ? nullptr : &*it;
    }
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return i < value_->size() ? &(*value_)[i] : nullptr;
    return nullptr;
}

Read<const json*> RecordReader::need(std::string_view key) const {
    if (const json* v = find(key)) return v;
    return std::unexpected(fail(fmt::format("missing field `{}`", key)));
}

Read<std::uint64_t> read_unsigned(const json& v, std::uint64_t max) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() <= max) return v.get<std::uint64_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && static_cast<std::uint64_t>(v.get<std::int64_t>()) <= max)
        return static_cast<std::uint64_t>(v.get<std::int64_t>());
    return std::unexpected(fail(fmt::format("invalid value {}: expected an integer from 0 to {}", v.dump(), max)));
}

Read<std::string> read_variant_name(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) return v.begin().key();
    return std::unexpected(fail(fmt::format("expected a variant name, found {}", json_type(v))));
}

Read<std::int64_t> read_signed(const json& v, std::int64_t min, std::int64_t max) {
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        const auto i = v.get<std::int64_t>();
        if (i >= min && i <= max) return i;
    }
    if (v.is_number_unsigned() && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(max))
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    return std::unexpected(fail(fmt::format("invalid value {}: expected an integer from {} to {}", v.dump(), min, max)));
}

Read<double> read_f64(const json& v, std::optional<double> null_value) {
    if (v.is_number()) return v.get<double>();
    if (v.is_null() && null_value) return *null_value;
    return std::unexpected(fail(fmt::format("invalid type {}: expected a number", json_type(v))));
}

Read<bool> read_bool(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    return std::unexpected(fail(fmt::format("invalid type {}: expected a boolean", json_type(v))));
}

Read<std::string> read_string(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    return std::unexpected(fail(fmt::format("invalid type {}: expected a string", json_type(v))));
}

// ---------------------------------------------------------------------------
// Shared value forms

void write_rgb(JsonWriter& w, const doc::Rgb& c) {
    w.begin_array().u64(c.r).u64(c.g).u64(c.b).end_array();
}

Read<doc::Rgb> read_rgb(const json& v) {
    if (!v.is_array() || v.size() != 3) return std::unexpected(fail("expected an array of three colour values"));
    std::uint8_t ch[3];
    for (std::size_t i = 0; i < 3; ++i) {
        auto x = read_unsigned(v[i], 255);
        if (!x) return std::unexpected(x.error());
        ch[i] = static_cast<std::uint8_t>(*x);
    }
    return doc::Rgb{ch[0], ch[1], ch[2]};
}

void write_color(JsonWriter& w, const doc::Color& c) {
    w.begin_object().key("kind");
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, doc::Color::ByLayer>) {
                w.string("byLayer");
            } else if constexpr (std::is_same_v<T, doc::Color::ByBlock>) {
                w.string("byBlock");
            } else if constexpr (std::is_same_v<T, doc::Color::Index>) {
                w.string("index").key("value").u64(v.index);
            } else {
                w.string("true").key("value");
                write_rgb(w, v.rgb);
            }
        },
        c.value());
    w.end_object();
}

namespace {

Read<doc::Color> color_of(std::string_view kind, const json* value) {
    if (kind == "byLayer" || kind == "byBlock") {
        if (value && !value->is_null()) return std::unexpected(fail("a ByLayer or ByBlock colour takes no value"));
        return kind == "byLayer" ? doc::Color::by_layer() : doc::Color::by_block();
    }
    if (!value) return std::unexpected(fail("missing field `value`"));
    if (kind == "index") {
        auto i = read_unsigned(*value, 255);
        if (!i) return std::unexpected(i.error());
        return doc::Color::index(static_cast<std::uint8_t>(*i));
    }
    if (kind == "true") {
        auto rgb = read_rgb(*value);
        if (!rgb) return std::unexpected(rgb.error());
        return doc::Color::true_color(*rgb);
    }
    return std::unexpected(fail(fmt::format("unknown variant `{}`", kind)));
}

}  // namespace

Read<doc::Color> read_color(const json& v) {
    if (v.is_object()) {
        auto kind = v.find("kind");
        if (kind == v.end()) return std::unexpected(fail("missing field `kind`"));
        if (!kind->is_string()) return std::unexpected(fail("colour kind must be a string"));
        auto value = v.find("value");
        return color_of(kind->get_ref<const std::string&>(), value == v.end() ? nullptr : &*value);
    }
    if (v.is_array() && v.size() == 2 && v[0].is_string()) return color_of(v[0].get_ref<const std::string&>(), &v[1]);
    return std::unexpected(fail("expected a colour"));
}

void write_lineweight(JsonWriter& w, const doc::Lineweight& lw) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, doc::Lineweight::ByLayer>)
                w.string("byLayer");
            else if constexpr (std::is_same_v<T, doc::Lineweight::ByBlock>)
                w.string("byBlock");
            else if constexpr (std::is_same_v<T, doc::Lineweight::Default>)
                w.string("default");
            else
                w.begin_object().key("mm100").u64(v.value).end_object();
        },
        lw.value);
}

Read<doc::Lineweight> read_lineweight(const json& v) {
    auto named = [](std::string_view s) -> std::optional<doc::Lineweight> {
        if (s == "byLayer") return doc::Lineweight{doc::Lineweight::ByLayer{}};
        if (s == "byBlock") return doc::Lineweight{doc::Lineweight::ByBlock{}};
        if (s == "default") return doc::Lineweight{doc::Lineweight::Default{}};
        return std::nullopt;
    };
    if (v.is_string()) {
        if (auto lw = named(v.get_ref<const std::string&>())) return *lw;
        return std::unexpected(fail(fmt::format("unknown lineweight {}", v.dump())));
    }
    if (v.is_object() && v.size() == 1) {
        const auto& [k, val] = *v.items().begin();
        if (k == "mm100") {
            auto n = read_unsigned(val, 65535);
            if (!n) return std::unexpected(n.error());
            return doc::Lineweight{doc::Lineweight::Mm100{static_cast<std::uint16_t>(*n)}};
        }
        if (auto lw = named(k); lw && val.is_null()) return *lw;
    }
    return std::unexpected(fail("expected a lineweight"));
}

void write_vec2(JsonWriter& w, const doc::Vec2& p) {
    w.begin_object().key("x").f64(p.x).key("y").f64(p.y).end_object();
}

Read<doc::Vec2> read_vec2(const json& v) {
    if (v.is_array()) {
        if (v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            return std::unexpected(fail("expected a point of two numbers"));
        return doc::Vec2{v[0].get<double>(), v[1].get<double>()};
    }
    auto r = RecordReader::open(v, {"x", "y"}, 2);
    if (!r) return std::unexpected(r.error());
    auto x = r->need("x");
    if (!x) return std::unexpected(x.error());
    auto y = r->need("y");
    if (!y) return std::unexpected(y.error());
    auto xv = read_f64(**x);
    if (!xv) return std::unexpected(xv.error());
    auto yv = read_f64(**y);
    if (!yv) return std::unexpected(yv.error());
    return doc::Vec2{*xv, *yv};
}

void write_hex_color(JsonWriter& w, const std::optional<doc::Rgb>& c) {
    if (!c) {
        w.null();
        return;
    }
    w.string(fmt::format("#{:02x}{:02x}{:02x}", c->r, c->g, c->b));
}

Read<std::optional<doc::Rgb>> read_hex_color(const json& v) {
    if (v.is_null()) return std::optional<doc::Rgb>{};
    if (v.is_string()) {
        std::string_view s = v.get_ref<const std::string&>();
        auto trim = [](std::string_view t) {
            while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
            while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
            return t;
        };
        s = trim(s);
        while (s.starts_with('#')) s.remove_prefix(1);
        s = trim(s);
        if (s.starts_with('#')) s.remove_prefix(1);
        const bool hex = s.size() == 6 && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (!hex) return std::unexpected(fail("colour must be \"#rrggbb\""));
        auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(std::stoi(std::string(s.substr(i, 2)), nullptr, 16)); };
        return std::optional<doc::Rgb>{doc::Rgb{byte(0), byte(2), byte(4)}};
    }
    if (auto rgb = read_rgb(v)) return std::optional<doc::Rgb>{*rgb};
    return std::unexpected(fail("data did not match any variant of untagged enum Any"));
}

}  // namespace plandrix::io::payload
