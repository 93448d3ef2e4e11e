#include "io/dxf_read/entity_groups.hpp"

#include <cmath>
#include <numbers>
#include <unordered_set>

#include "io/dxf_read/xdata.hpp"

namespace plandrix::io::dxf_read {

bool text_is(const dxf::Group& g, std::string_view s) {
    if (const std::string* t = g.value.text_if()) return *t == s;
    if (g.value.is_binary()) return g.value.raw_text() == s;
    return g.value.to_text() == s;
}

std::string trimmed_text(const dxf::Group& g) {
    if (const std::string* t = g.value.text_if()) return std::string(dxf::trim(*t));
    return std::string(dxf::trim(g.value.to_text()));
}

std::optional<std::size_t> find_code(Groups groups, std::int32_t code, std::size_t from) {
    for (std::size_t i = from; i < groups.size(); ++i)
        if (groups[i].code == code) return i;
    return std::nullopt;
}

const dxf::Group* first_group(Groups groups, std::int32_t code) {
    for (const dxf::Group& g : groups)
        if (g.code == code) return &g;
    return nullptr;
}

std::optional<std::size_t> find_marker(Groups groups, std::string_view marker) {
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].code == 100 && text_is(groups[i], marker)) return i;
    return std::nullopt;
}

std::optional<double> group_real_opt(Groups groups, std::int32_t code) {
    if (const dxf::Group* g = first_group(groups, code)) return real_of(*g);
    return std::nullopt;
}

double group_real_or(Groups groups, std::int32_t code, double fallback) {
    if (const dxf::Group* g = first_group(groups, code)) return real_of(*g);
    return fallback;
}

std::optional<std::int64_t> group_int_opt(Groups groups, std::int32_t code) {
    if (const dxf::Group* g = first_group(groups, code)) return int_of(*g);
    return std::nullopt;
}

std::optional<std::string> group_text_opt(Groups groups, std::int32_t code) {
    if (const dxf::Group* g = first_group(groups, code)) return text_of(*g);
    return std::nullopt;
}

std::string group_text_or(Groups groups, std::int32_t code, std::string_view fallback) {
    if (const dxf::Group* g = first_group(groups, code)) return text_of(*g);
    return std::string(fallback);
}

doc::Vec3 group_point(Groups groups, std::int32_t code) {
    // One pass: the first group of each of the three codes.
    double v[3] = {0.0, 0.0, 0.0};
    bool seen[3] = {false, false, false};
    int left = 3;
    for (const dxf::Group& g : groups) {
        const std::int32_t d = g.code - code;
        if (d != 0 && d != 10 && d != 20) continue;
        const int k = d / 10;
        if (seen[k]) continue;
        seen[k] = true;
        v[k] = real_of(g);
        if (--left == 0) break;
    }
    return doc::Vec3{v[0], v[1], v[2]};
}

std::vector<doc::Vec2> group_points2d(Groups groups, std::int32_t code) {
    std::vector<double> xs;
    std::vector<double> ys;
    for (const dxf::Group& g : groups) {
        if (g.code == code) xs.push_back(real_of(g));
        else if (g.code == code + 10) ys.push_back(real_of(g));
    }
    std::vector<doc::Vec2> out;
    const std::size_t n = std::min(xs.size(), ys.size());
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(doc::Vec2{xs[i], ys[i]});
    return out;
}

doc::Vec2 group_view_point(Groups groups, std::int32_t p, std::int32_t t, double angle) {
    const double px = group_real_or(groups, p, 0.0);
    const double py = group_real_or(groups, p + 10, 0.0);
    const double tx = group_real_or(groups, t, 0.0);
    const double ty = group_real_or(groups, t + 10, 0.0);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double x = px * c + py * s + tx;
    const double y = py * c - px * s + ty;
    if (!std::isfinite(x) || !std::isfinite(y)) return doc::Vec2{px, py};
    return doc::Vec2{x, y};
}

std::string decode_carets(std::string_view text, bool line_feeds) {
    if (text.find('^') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '^') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) {
            out.push_back('^');
            ++i;
            continue;
        }
        const char n = text[i + 1];
        if (n == ' ') {
            out.push_back('^');
            i += 2;
        } else if (n == 'I') {
            out.push_back('\t');
            i += 2;
        } else if (n == 'J' && line_feeds) {
            out.push_back('\n');
            i += 2;
        } else if (n == '^') {
            out.push_back('^');
            i += 1;  // the second caret is examined in its turn
        } else {
            // The caret alone; the next character (a whole UTF-8 sequence or
            // not) is copied on the following steps unchanged.
            out.push_back('^');
            i += 1;
        }
    }
    return out;
}

std::vector<std::string> frozen_layer_names(Groups groups, const std::vector<std::string>& held,
                                            const HandleNames& layer_names) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    bool in_app = false;
    for (const dxf::Group& g : groups) {
        if (g.code >= 1000) break;
        if (g.code == 102) {
            const std::string t = text_of(g);
            in_app = !t.empty() && t.front() == '{';
            continue;
        }
        if (in_app) continue;
        if (g.code != 341 && g.code != 331) continue;
        const auto it = layer_names.find(ascii_upper(trimmed_text(g)));
        if (it == layer_names.end()) continue;
        if (seen.insert(ascii_upper(it->second)).second) out.push_back(it->second);
    }
    for (const std::string& name : held)
        if (seen.insert(ascii_upper(name)).second) out.push_back(name);
    return out;
}

std::string joined_text_pieces(Groups groups) {
    std::string out;
    for (const dxf::Group& g : groups)
        if (g.code == 2 || g.code == 3) out += text_of(g);
    return out;
}

std::optional<std::string> own_xdata_text(Groups groups, std::string_view marker) {
    constexpr std::size_t kMax = 8u * 1024u * 1024u;
    const Groups app = xdata_for_app(groups, "PLANDRIX");
    std::size_t i = 0;
    for (; i < app.size(); ++i)
        if (app[i].code == 1000 && trimmed_text(app[i]) == marker) break;
    if (i == app.size()) return std::nullopt;
    std::string out;
    for (++i; i < app.size(); ++i) {
        if (app[i].code != 1000) continue;
        const std::string t = text_of(app[i]);
        if (out.size() + t.size() > kMax) return std::nullopt;
        out += t;
    }
    return out;
}

double normalize_angle(double x) {
    if (!std::isfinite(x)) return 0.0;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    double r = std::fmod(x, kTwoPi);
    if (r < 0.0) r += kTwoPi;
    if (!std::isfinite(r) || r >= kTwoPi) return 0.0;
    return r;
}

}  // namespace plandrix::io::dxf_read
