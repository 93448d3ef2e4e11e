#include "io/payload/hyperlinks.hpp"

#include <fmt/format.h>

#include "doc/text.hpp"

namespace plandrix::io::payload {

namespace {

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool starts_with_ci(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && doc::text::iequals(s.substr(0, prefix.size()), prefix);
}

}  // namespace

std::optional<Hyperlink> entity_hyperlink(const doc::Entity& e) {
    const std::vector<doc::RawTag>& xdata = e.common.xdata;
    std::size_t i = 0;
    while (i < xdata.size() && !(xdata[i].code == 1001 && doc::text::iequals(trim(xdata[i].value), "PE_URL"))) ++i;
    for (++i; i < xdata.size(); ++i) {
        if (xdata[i].code == 1001) return std::nullopt;
        if (xdata[i].code != 1000) continue;
        const std::string_view url = trim(xdata[i].value);
        if (url.empty() || url.size() > kMaxHyperlinkBytes) return std::nullopt;
        return Hyperlink{e.handle, std::string(url)};
    }
    return std::nullopt;
}

std::optional<Hyperlink> link_entry(const nlohmann::json& v) {
    if (!v.is_object()) return std::nullopt;
    auto h = v.find("handle");
    auto u = v.find("url");
    if (h == v.end() || u == v.end()) return std::nullopt;
    std::optional<std::uint64_t> handle;
    if (h->is_string())
        handle = doc::Handle::parse_hex(h->get_ref<const std::string&>());
    else if (h->is_number_unsigned())
        handle = h->get<std::uint64_t>();
    else if (h->is_number_integer() && h->get<std::int64_t>() >= 0)
        handle = static_cast<std::uint64_t>(h->get<std::int64_t>());
    if (!handle || !u->is_string()) return std::nullopt;
    // A URL padded with blanks is the URL without them; one of blanks only
    // is no link.
    const std::string_view url = trim(u->get_ref<const std::string&>());
    if (url.empty()) return std::nullopt;
    return Hyperlink{doc::Handle{*handle}, std::string(url)};
}

std::vector<Hyperlink> plot_links(const nlohmann::json& option) {
    std::vector<Hyperlink> out;
    if (!option.is_array()) return out;
    const std::size_t n = std::min(option.size(), kMaxPlotLinks);
    for (std::size_t i = 0; i < n; ++i)
        if (auto link = link_entry(option[i])) out.push_back(std::move(*link));
    return out;
}

std::optional<std::pair<std::string, doc::Color>> vpcolor_entry(std::string_view layer, std::string_view color) {
    auto c = doc::Color::parse(color);
    if (!c) return std::nullopt;
    return std::make_pair(std::string(layer), *c);
}

std::vector<std::pair<std::string, doc::Color>> vpcolor_pairs(const std::vector<std::string>& strings) {
    std::vector<std::pair<std::string, doc::Color>> out;
    const std::size_t n = std::min(strings.size(), kMaxVpColorStrings);
    for (std::size_t i = 0; i + 1 < n; i += 2)
        if (auto p = vpcolor_entry(strings[i], strings[i + 1])) out.push_back(std::move(*p));
    return out;
}

std::optional<std::string> exported_link_url(std::string_view url) {
    url = trim(url);
    if (url.empty() || url.size() > kMaxHyperlinkBytes) return std::nullopt;
    if (!starts_with_ci(url, "http://") && !starts_with_ci(url, "https://") && !starts_with_ci(url, "mailto:"))
        return std::nullopt;
    std::string out;
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F || ch == '"' || ch == '\'' || ch == '<' || ch == '>' || ch == '\\' || ch == '`' ||
            ch == '{' || ch == '}' || ch == '|' || ch == '^')
            out += fmt::format("%{:02X}", c);
        else
            out += ch;
    }
    if (out.size() > kMaxHyperlinkBytes) return std::nullopt;
    return out;
}

}  // namespace plandrix::io::payload
