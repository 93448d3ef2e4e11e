#pragma once

// The one streaming writer of compact JSON text.
//
// It appends straight into a byte buffer, once, without building values
// first: no spaces or line breaks, members in the order they are written.
// Reals take the shortest form that reads back exactly, with ".0" on whole
// numbers and an exponent only outside 1e-5 to below 1e16; a real that is
// infinite or not a number is written null. Texts are escaped, and bytes that
// are not valid UTF-8 are replaced by U+FFFD, so drawing data can never make
// a dump fail.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace plandrix::doc {

// Appends `v` in the number layout above (null when not finite).
void append_json_real(std::string& out, double v);
// Appends `s` as a quoted JSON string.
void append_json_string(std::string& out, std::string_view s);

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void begin_object() { sep(); out_.push_back('{'); need_comma_ = false; }
    void end_object() { out_.push_back('}'); need_comma_ = true; }
    void begin_array() { sep(); out_.push_back('['); need_comma_ = false; }
    void end_array() { out_.push_back(']'); need_comma_ = true; }

    // The key of the next member; its value follows with one of the calls
    // below or a nested object or array.
    void key(std::string_view k) {
        sep();
        append_json_string(out_, k);
        out_.push_back(':');
        after_key_ = true;
    }

    // A key known to need no escaping (the views' own member names).
    void key_literal(std::string_view k) {
        const bool comma = need_comma_ && !after_key_;
        const std::size_t at = out_.size();
        out_.resize_and_overwrite(at + k.size() + 4, [&](char* p, std::size_t) {
            char* q = p + at;
            if (comma) *q++ = ',';
            *q++ = '"';
            std::memcpy(q, k.data(), k.size());
            q += k.size();
            *q++ = '"';
            *q++ = ':';
            return static_cast<std::size_t>(q - p);
        });
        after_key_ = true;
    }

    void null() { sep(); out_.append("null"); need_comma_ = true; }
    void boolean(bool v) { sep(); out_.append(v ? "true" : "false"); need_comma_ = true; }
    void real(double v);
    void integer(std::int64_t v);
    void unsigned_integer(std::uint64_t v);
    void text(std::string_view s) { sep(); append_json_string(out_, s); need_comma_ = true; }
    // A value tree written member by member in its own (sorted) order, its
    // reals in the layout above.
    void value(const nlohmann::json& v);

    std::string& buffer() { return out_; }

private:
    template <class I>
    void whole(I v);
    void sep() {
        if (after_key_) {
            after_key_ = false;
        } else if (need_comma_) {
            out_.push_back(',');
        }
    }

    std::string& out_;
    bool need_comma_ = false;
    bool after_key_ = false;
};

// Compact text of a value tree with this writer's number layout and UTF-8
// repair; for printing results that were built as value trees.
std::string json_text_of(const nlohmann::json& v);

// Whether every real in the tree is finite (nulls, booleans, integers and
// texts always are); stops at the first that is not.
bool json_value_is_finite(const nlohmann::json& v);

}  // namespace plandrix::doc
