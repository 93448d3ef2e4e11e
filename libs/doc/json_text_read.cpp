#include "doc/json_text_read.hpp"

#include <array>
#include <iterator>
#include <set>

#include <fmt/format.h>

#include "doc/color.hpp"
#include "doc/json_read.hpp"

namespace plandrix::doc {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxDepth = 128;

// An iterator over the text that tells how far the parser has read, so that
// the value handler knows where it stands.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* p, const char* base, std::size_t* pos) : p_(p), base_(base), pos_(pos) {}
    reference operator*() const {
        *pos_ = static_cast<std::size_t>(p_ - base_) + 1;
        return *p_;
    }
    CountingIterator& operator++() {
        ++p_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++p_;
        return old;
    }
    friend bool operator==(const CountingIterator& a, const CountingIterator& b) { return a.p_ == b.p_; }

private:
    const char* p_ = nullptr;
    const char* base_ = nullptr;
    std::size_t* pos_ = nullptr;
};

// Builds the value tree, refusing duplicate keys and deep nesting.
class TreeBuilder : public nlohmann::json_sax<json> {
public:
    TreeBuilder(std::string_view text, const std::size_t* pos) : text_(text), pos_(pos) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool v) override { return put(v); }
    bool number_integer(number_integer_t v) override { return put(v); }
    bool number_unsigned(number_unsigned_t v) override { return put(v); }
    bool number_float(number_float_t v, const string_t&) override { return put(v); }
    bool string(string_t& v) override { return put(std::move(v)); }
    bool binary(binary_t&) override { return fail("binary values are not JSON text"); }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool key(string_t& k) override {
        Frame& f = stack_.back();
        if (!f.keys.insert(k).second) return fail(fmt::format("duplicate field `{}`", k));
        f.key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        std::string what = ex.what();
        // The library's own wording, without its error-number prefix.
        if (const auto colon = what.find(": "); what.starts_with("[json.exception.") && colon != std::string::npos)
            what = what.substr(colon + 2);
        if (const auto at = what.find(" at line "); at != std::string::npos) what = what.substr(0, at);
        if (what.find("expected end of input") != std::string::npos) what = "trailing characters";
        error_ = JsonError{what + position_suffix(text_, position)};
        return false;
    }

    json root;
    std::vector<std::size_t> element_ends;
    std::optional<JsonError> error_;

private:
    struct Frame {
        json* node;
        std::string key;
        std::set<std::string> keys;
    };

    bool fail(std::string message) {
        error_ = JsonError{message + position_suffix(text_, *pos_)};
        return false;
    }
    json* slot() {
        if (stack_.empty()) return &root;
        Frame& f = stack_.back();
        if (f.node->is_array()) {
            f.node->push_back(nullptr);
            return &f.node->back();
        }
        return &(*f.node)[f.key];
    }
    bool after_value() {
        // An element of the top-level array ends here.
        if (stack_.size() == 1 && stack_.front().node->is_array()) element_ends.push_back(*pos_);
        return true;
    }
    bool put(json v) {
        *slot() = std::move(v);
        return after_value();
    }
    bool open(json v) {
        if (stack_.size() >= kMaxDepth) return fail("recursion limit exceeded");
        json* s = slot();
        *s = std::move(v);
        stack_.push_back({s, {}, {}});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return after_value();
    }

    std::string_view text_;
    const std::size_t* pos_;
    std::vector<Frame> stack_;
};

constexpr std::array<std::string_view, 12> kLayerKeys{"name", "color", "linetype", "lineweight", "on", "frozen",
                                                      "locked", "plot", "transparency", "description", "plotStyle",
                                                      "vpFreezeNew"};

std::expected<void, JsonError> read_layer_field(Layer& layer, std::size_t i, const json& v) {
    using namespace json_read;
    switch (i) {
        case 0: return assign(layer.name, read_string(v));
        case 1: return assign(layer.color, Color::from_json(v));
        case 2: return assign(layer.linetype, read_string(v));
        case 3: return assign(layer.lineweight, lineweight_from_json(v));
        case 4: return assign(layer.on, read_bool(v));
        case 5: return assign(layer.frozen, read_bool(v));
        case 6: return assign(layer.locked, read_bool(v));
        case 7: return assign(layer.plot, read_bool(v));
        case 8: return assign(layer.transparency, read_u8(v));
        case 9: return assign(layer.description, read_string(v));
        case 10: return assign(layer.plot_style, read_string(v));
        default: return assign(layer.vp_freeze_new, read_bool(v));
    }
}

}  // namespace

std::string position_suffix(std::string_view text, std::size_t offset) {
    std::size_t line = 1, column = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return fmt::format(" at line {} column {}", line, column);
}

std::expected<ParsedJson, JsonError> parse_json_text(std::string_view text) {
    std::size_t pos = 0;
    TreeBuilder builder(text, &pos);
    const CountingIterator first(text.data(), text.data(), &pos);
    const CountingIterator last(text.data() + text.size(), text.data(), &pos);
    const bool ok = json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true);
    if (!ok || builder.error_) {
        if (builder.error_) return std::unexpected(*builder.error_);
        return std::unexpected(JsonError{"invalid JSON" + position_suffix(text, pos)});
    }
    return ParsedJson{std::move(builder.root), std::move(builder.element_ends)};
}

std::expected<Color, JsonError> color_from_json_text(std::string_view text) {
    auto parsed = parse_json_text(text);
    if (!parsed) return std::unexpected(parsed.error());
    auto color = Color::from_json(parsed->value);
    if (!color) return std::unexpected(JsonError{color.error().message() + position_suffix(text, text.size())});
    return color;
}

std::expected<Lineweight, JsonError> lineweight_from_json(const json& value) {
    static constexpr std::array<std::string_view, 4> kNames{"byLayer", "byBlock", "default", "mm100"};
    const auto unit = [](std::size_t i) -> Lineweight {
        if (i == 0) return Lineweight{Lineweight::ByLayer{}};
        if (i == 1) return Lineweight{Lineweight::ByBlock{}};
        return Lineweight{Lineweight::Default{}};
    };
    const auto index_of = [](std::string_view name) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < kNames.size(); ++i)
            if (kNames[i] == name) return i;
        return std::nullopt;
    };
    if (value.is_string()) {
        const auto i = index_of(value.get_ref<const std::string&>());
        if (!i) return std::unexpected(json_read::unknown_variant(value.get_ref<const std::string&>(), kNames));
        if (*i == 3) return std::unexpected(JsonError{"invalid type: unit variant, expected newtype variant"});
        return unit(*i);
    }
    if (value.is_object()) {
        if (value.size() != 1) return std::unexpected(json_read::invalid_value(value, "a map with a single key"));
        const auto member = value.begin();
        const auto i = index_of(member.key());
        if (!i) return std::unexpected(json_read::unknown_variant(member.key(), kNames));
        if (*i == 3) {
            auto width = json_read::read_int<std::uint16_t>(member.value(), "u16");
            if (!width) return std::unexpected(width.error());
            return Lineweight{Lineweight::Mm100{*width}};
        }
        if (!member.value().is_null()) return std::unexpected(json_read::invalid_type(member.value(), "unit variant"));
        return unit(*i);
    }
    return std::unexpected(json_read::invalid_type(value, "enum Lineweight"));
}

std::expected<Layer, JsonError> layer_from_json(const json& value) {
    if (!value.is_object() && !value.is_array())
        return std::unexpected(json_read::invalid_type(value, "struct Layer"));
    return json_read::read_into(Layer{}, value, kLayerKeys, "struct Layer", &read_layer_field);
}

std::expected<std::vector<Layer>, JsonError> layer_list_from_json(std::string_view text) {
    auto parsed = parse_json_text(text);
    if (!parsed) return std::unexpected(parsed.error());
    if (!parsed->value.is_array())
        return std::unexpected(JsonError{json_read::invalid_type(parsed->value, "a sequence").message() +
                                         position_suffix(text, text.size())});
    std::vector<Layer> layers;
    for (std::size_t i = 0; i < parsed->value.size(); ++i) {
        auto layer = layer_from_json(parsed->value[i]);
        if (!layer) {
            const std::size_t at = i < parsed->element_ends.size() ? parsed->element_ends[i] : text.size();
            return std::unexpected(JsonError{layer.error().message() + position_suffix(text, at)});
        }
        layers.push_back(std::move(*layer));
    }
    return layers;
}

}  // namespace plandrix::doc
