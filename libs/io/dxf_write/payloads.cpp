#include "io/dxf_write/payloads.hpp"

#include <cmath>

#include "io/dxf_write/group_writer.hpp"
#include "io/payload/annotation.hpp"
#include "io/payload/array_params.hpp"
#include "io/payload/constraints.hpp"
#include "io/payload/layer_states.hpp"
#include "io/payload/plot_styles.hpp"

namespace plandrix::io::dxf_write {

namespace {

using ojson = nlohmann::ordered_json;

// The length of the UTF-8 sequence a lead byte starts (1 for stray bytes).
std::size_t utf8_len(unsigned char b) {
    if (b >= 0xF0 && b < 0xF8) return 4;
    if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
    if (b >= 0xC0) return 2;
    return 1;
}

// Walks the characters of a text: calls f(offset, length).
template <class F>
void for_each_char(std::string_view text, F&& f) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = std::min(utf8_len(static_cast<unsigned char>(text[i])), text.size() - i);
        f(i, n);
        i += n;
    }
}

// Each backslash pair becomes \u005c; other escapes stay.
std::string escape_backslash_pairs(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (json[i] == '\\' && i + 1 < json.size()) {
            if (json[i + 1] == '\\') out += "\\u005c";
            else {
                out += json[i];
                out += json[i + 1];
            }
            ++i;
            continue;
        }
        out += json[i];
    }
    return out;
}

}  // namespace

std::string compact_json(const ojson& j) {
    try {
        return j.dump(-1, ' ', false, ojson::error_handler_t::replace);
    } catch (const std::exception&) {
        return {};
    }
}

PayloadStrings payload_strings(std::string_view json) {
    const std::string escaped = escape_backslash_pairs(json);
    PayloadStrings out;
    std::string chunk;
    std::size_t chars = 0;
    for_each_char(escaped, [&](std::size_t at, std::size_t n) {
        chunk.append(escaped, at, n);
        if (++chars == 250) {
            out.push_back(std::move(chunk));
            chunk.clear();
            chars = 0;
        }
    });
    if (!chunk.empty()) out.push_back(std::move(chunk));
    return out;
}

std::optional<PayloadStrings> constraints_payload(const std::vector<doc::Constraint>& constraints,
                                                  const doc::Parametric& parametric) {
    auto text = payload::constraints_payload_text(constraints, parametric);
    if (!text) return std::nullopt;
    return payload_strings(*text);
}

std::optional<PayloadStrings> layer_states_payload(const std::vector<doc::LayerState>& states) {
    auto text = payload::layer_states_payload(states);
    if (!text) return std::nullopt;
    return payload_strings(*text);
}

std::optional<PayloadStrings> plot_styles_payload(const std::vector<doc::PlotStyleTable>& tables) {
    auto text = payload::plot_styles_payload(tables);
    if (!text) return std::nullopt;
    return payload_strings(*text);
}

std::optional<PayloadStrings> annotation_payload(const doc::Document& document) {
    auto text = payload::annotation_payload(document);
    if (!text) return std::nullopt;
    return payload_strings(*text);
}

std::vector<std::pair<std::int32_t, std::string>> array_xdata(const doc::ArrayParams& params) {
    return array_xdata_text(payload::serialize(params));
}

std::vector<std::pair<std::int32_t, std::string>> array_xdata_text(std::string_view text) {
    if (text.empty()) return {};
    const std::string escaped = escape_backslash_pairs(text);
    std::vector<std::pair<std::int32_t, std::string>> out{{1000, "ARRAY"}, {1002, "{"}};
    std::string chunk;
    std::size_t weight = 0;
    for_each_char(escaped, [&](std::size_t at, std::size_t n) {
        const std::size_t w = n == 1 ? 1 : n == 4 ? 14 : 7;
        if (weight + w > 240 && !chunk.empty()) {
            out.emplace_back(1000, std::move(chunk));
            chunk.clear();
            weight = 0;
        }
        chunk.append(escaped, at, n);
        weight += w;
    });
    if (!chunk.empty()) out.emplace_back(1000, std::move(chunk));
    out.emplace_back(1002, "}");
    return out;
}

std::vector<std::string> split_text_bytes(std::string_view text) {
    std::vector<std::string> out;
    std::string chunk;
    for_each_char(text, [&](std::size_t at, std::size_t n) {
        if (chunk.size() + n > 250) {
            out.push_back(std::move(chunk));
            chunk.clear();
        }
        chunk.append(text, at, n);
    });
    if (!chunk.empty()) out.push_back(std::move(chunk));
    return out;
}

}  // namespace plandrix::io::dxf_write
