#include "doc/json_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace plandrix::doc {

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence starting at s[i], or 0 when the
// bytes there do not start one. Overlong forms, surrogates and code points
// above U+10FFFF are invalid.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    const std::size_t left = s.size() - i;
    const auto cont = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3) return 0;
        const unsigned char c1 = b(i + 1);
        if (c == 0xE0 && c1 < 0xA0) return 0;
        if (c == 0xED && c1 > 0x9F) return 0;
        return cont(i + 1) && cont(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4) return 0;
        const unsigned char c1 = b(i + 1);
        if (c == 0xF0 && c1 < 0x90) return 0;
        if (c == 0xF4 && c1 > 0x8F) return 0;
        return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

// How many bytes of an invalid sequence at s[i] form one maximal invalid
// part (a lead byte followed by the continuation bytes it could take), so
// that each such part becomes one replacement character.
std::size_t invalid_run(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t want = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) want = 1;
    else if (c >= 0xE0 && c <= 0xEF) {
        want = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        want = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    }
    std::size_t n = 1;
    while (want > 0 && i + n < s.size()) {
        const auto d = static_cast<unsigned char>(s[i + n]);
        if (d < lo || d > hi) break;
        lo = 0x80;
        hi = 0xBF;
        ++n;
        --want;
    }
    return n;
}

}  // namespace

namespace {

// Writes `v` (finite) into `p` in the number layout of the views; answers
// the end. 32 bytes always suffice.
char* format_real(char* p, double v) {
    // Whole numbers below 1e15 are their digits and ".0" (the common case
    // of drawing coordinates), without the general path below.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        if (v == 0.0 && std::signbit(v)) *p++ = '-';
        p = std::to_chars(p, p + 24, static_cast<std::int64_t>(v)).ptr;
        *p++ = '.';
        *p++ = '0';
        return p;
    }
    // Inside the plain range the shortest form is mostly already ours
    // ("0.25", "-2.5"): take it when it has a point and no exponent.
    const double mag = std::fabs(v);
    if (mag >= 1e-5 && mag < 1e15) {
        char* end = std::to_chars(p, p + 32, v).ptr;
        bool point = false, exponent = false;
        for (char* c = p; c != end; ++c) {
            point = point || *c == '.';
            exponent = exponent || *c == 'e';
        }
        if (point && !exponent) return end;
    }
    // The shortest round-trip digits, in scientific form: "-d.ddde+XX".
    char sci[40];
    const char* end = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific).ptr;
    const char* m = sci;
    if (*m == '-') {
        *p++ = '-';
        ++m;
    }
    const char* e_pos = m;
    while (*e_pos != 'e') ++e_pos;
    int exp = 0;
    const char* exp_start = e_pos + 1;
    if (*exp_start == '+') ++exp_start;
    std::from_chars(exp_start, end, exp);
    // The significant digits without the point.
    char digits[24] = {};
    std::size_t nd = 0;
    for (const char* c = m; c != e_pos; ++c)
        if (*c != '.') digits[nd++] = *c;
    const auto put = [&](const char* from, std::size_t n) {
        std::memcpy(p, from, n);
        p += n;
    };
    if (exp >= -5 && exp <= 15) {
        if (exp < 0) {
            *p++ = '0';
            *p++ = '.';
            for (int i = 0; i < -exp - 1; ++i) *p++ = '0';
            put(digits, nd);
        } else {
            const auto int_digits = static_cast<std::size_t>(exp) + 1;
            if (nd <= int_digits) {
                put(digits, nd);
                for (std::size_t i = nd; i < int_digits; ++i) *p++ = '0';
                *p++ = '.';
                *p++ = '0';
            } else {
                put(digits, int_digits);
                *p++ = '.';
                put(digits + int_digits, nd - int_digits);
            }
        }
        return p;
    }
    *p++ = digits[0];
    if (nd > 1) {
        *p++ = '.';
        put(digits + 1, nd - 1);
    }
    *p++ = 'e';
    *p++ = exp < 0 ? '-' : '+';
    return std::to_chars(p, p + 8, exp < 0 ? -exp : exp).ptr;
}

}  // namespace

void append_json_real(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out.append("null", 4);
        return;
    }
    char buf[40];
    out.append(buf, format_real(buf, v));
}

void JsonWriter::real(double v) {
    const bool comma = need_comma_ && !after_key_;
    after_key_ = false;
    const std::size_t at = out_.size();
    out_.resize_and_overwrite(at + 48, [&](char* p, std::size_t) {
        char* q = p + at;
        if (comma) *q++ = ',';
        if (std::isfinite(v)) {
            q = format_real(q, v);
        } else {
            std::memcpy(q, "null", 4);
            q += 4;
        }
        return static_cast<std::size_t>(q - p);
    });
    need_comma_ = true;
}

void append_json_string(std::string& out, std::string_view s) {
    out.push_back('"');
    std::size_t i = 0;
    while (i < s.size()) {
        // Runs of plain ASCII go out in one piece.
        std::size_t j = i;
        while (j < s.size()) {
            const auto c = static_cast<unsigned char>(s[j]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++j;
        }
        out.append(s.data() + i, j - i);
        i = j;
        if (i == s.size()) break;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            if (const std::size_t n = utf8_sequence_length(s, i)) {
                out.append(s.data() + i, n);
                i += n;
            } else {
                out.append(kReplacement);
                i += invalid_run(s, i);
            }
            continue;
        }
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\t': out.append("\\t"); break;
            case '\n': out.append("\\n"); break;
            case '\f': out.append("\\f"); break;
            case '\r': out.append("\\r"); break;
            default:
                out.append("\\u00");
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
        }
        ++i;
    }
    out.push_back('"');
}

template <class I>
void JsonWriter::whole(I v) {
    sep();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
    need_comma_ = true;
}

void JsonWriter::integer(std::int64_t v) { whole(v); }
void JsonWriter::unsigned_integer(std::uint64_t v) { whole(v); }

void JsonWriter::value(const nlohmann::json& v) {
    using T = nlohmann::json::value_t;
    switch (v.type()) {
        case T::null:
        case T::discarded: null(); break;
        case T::boolean: boolean(v.get<bool>()); break;
        case T::number_integer: integer(v.get<std::int64_t>()); break;
        case T::number_unsigned: unsigned_integer(v.get<std::uint64_t>()); break;
        case T::number_float: real(v.get<double>()); break;
        case T::string: text(v.get_ref<const std::string&>()); break;
        case T::array:
            begin_array();
            for (const auto& item : v) value(item);
            end_array();
            break;
        case T::object:
            begin_object();
            for (const auto& [k, item] : v.items()) {
                key(k);
                value(item);
            }
            end_object();
            break;
        case T::binary:
            begin_array();
            for (auto byte : v.get_binary()) unsigned_integer(byte);
            end_array();
            break;
    }
}

std::string json_text_of(const nlohmann::json& v) {
    std::string out;
    JsonWriter w(out);
    w.value(v);
    return out;
}

bool json_value_is_finite(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::number_float: return std::isfinite(v.get<double>());
        case nlohmann::json::value_t::array:
        case nlohmann::json::value_t::object:
            for (const auto& item : v)
                if (!json_value_is_finite(item)) return false;
            return true;
        default: return true;
    }
}

}  // namespace plandrix::doc
