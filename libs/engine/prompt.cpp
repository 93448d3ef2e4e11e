#include "engine/prompt.hpp"

#include <algorithm>
#include <array>

#include "doc/text.hpp"

namespace plandrix::engine {

namespace text = doc::text;

namespace {

// Messages that already ask for an option: their keyword list follows after
// " [" rather than " or [".
constexpr std::array<std::string_view, 28> kOptionMessages = {
    "Bring to front",
    "Calculate rectangle dimensions based on",
    "Choose mode for selected object conversion",
    "Create annotative block",
    "Enter a configuration option",
    "Enter a plotting preference",
    "Enter an annotation option",
    "Enter an option",
    "Enter an option to change",
    "Enter attribute visibility setting",
    "Enter justification",
    "Enter layout option",
    "Enter leader format option",
    "Enter line spacing type",
    "Enter object ordering option",
    "Enter option",
    "Enter polyline linetype generation option",
    "Enter property to change",
    "Enter the type of array",
    "Enter type of unused objects to purge",
    "Enter viewport arrangement",
    "Explode block",
    "New color",
    "Orient relative to sheet in paper space viewports",
    "Select a content type",
    "Select a leader type",
    "Use landing",
    "Viewport View Locking",
};

bool is_marker(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The capital letters and digits, lower-cased ("LInear" → "li"); for a
// keyword without any, its first character.
std::string abbreviation(std::string_view keyword) {
    std::string abbr;
    for (char c : keyword)
        if (is_marker(c)) abbr.push_back(c);
    if (abbr.empty() && !keyword.empty()) {
        char32_t cp = 0;
        std::size_t n = text::decode_utf8(keyword, 0, cp);
        abbr = keyword.substr(0, n == 0 ? 1 : n);
    }
    return text::ascii_lower(abbr);
}

std::string_view trim_line_breaks(std::string_view s) {
    auto is_break = [](char c) { return c == '\r' || c == '\n'; };
    while (!s.empty() && is_break(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_break(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

Prompt Prompt::with_keywords(std::vector<std::string> list) && {
    keywords = std::move(list);
    return std::move(*this);
}

Prompt Prompt::with_keywords(std::vector<std::string> list) const& { return Prompt(*this).with_keywords(std::move(list)); }

Prompt Prompt::with_default(std::string_view text) && { return std::move(*this).with_default_owned(std::string(text)); }

Prompt Prompt::with_default(std::string_view text) const& { return Prompt(*this).with_default(text); }

Prompt Prompt::with_default_owned(std::string text) && {
    default_value = std::move(text);
    return std::move(*this);
}

Prompt Prompt::with_default_owned(std::string text) const& { return Prompt(*this).with_default_owned(std::move(text)); }

std::optional<std::string> Prompt::match_keyword(std::string_view typed) const {
    const std::string folded = text::ascii_lower(text::trim(typed));
    if (folded.empty()) return std::nullopt;
    for (const auto& keyword : keywords)
        if (text::ascii_lower(keyword) == folded || abbreviation(keyword) == folded) return keyword;
    for (const auto& keyword : keywords) {
        // The typed text must reach at least to the last capital or digit.
        auto last = std::find_if(keyword.rbegin(), keyword.rend(), is_marker);
        std::size_t needed = last == keyword.rend() ? 1 : static_cast<std::size_t>(keyword.rend() - last);
        if (folded.size() >= needed && text::ascii_lower(keyword).starts_with(folded)) return keyword;
    }
    return std::nullopt;
}

std::string Prompt::line_text() const {
    if (verbatim) return std::string(trim_line_breaks(message));
    std::string line = message;
    if (!keywords.empty()) {
        if (message.empty()) line += "[";
        else if (message.ends_with('?') || std::ranges::find(kOptionMessages, message) != kOptionMessages.end())
            line += " [";
        else line += " or [";
        for (std::size_t i = 0; i < keywords.size(); ++i) {
            if (i > 0) line += '/';
            line += keywords[i];
        }
        line += ']';
    }
    if (default_value) {
        line += " <";
        line += *default_value;
        line += '>';
    }
    line += ':';
    return line;
}

bool Prompt::is_point_prompt() const {
    if (!accept.point || accept.select || pick_one) return false;
    return verbatim || message.size() < 6 || !message.starts_with("Select");
}

Prompt input_request_prompt(const LispInputRequest& request) {
    const int kind = request.kind;
    PromptAccept accept;
    accept.point = (kind >= 0 && kind <= 3) || kind == 8;
    accept.number = kind >= 2 && kind <= 5;
    accept.text = kind == 6 || kind == 7 || !request.keywords.empty() || (request.flags & kLispArbitraryInput) != 0;
    accept.enter = true;

    Prompt prompt;
    prompt.accept = accept;
    if (request.first_point) {
        prompt.message = "Specify second point: ";
        prompt.base = request.first_point;
    } else {
        prompt.message = request.message.empty() && kind == 8 ? "Select object: " : request.message;
        prompt.base = request.base;
    }
    prompt.keywords = request.keywords;
    prompt.verbatim = true;
    prompt.pick_one = kind == 8;
    return prompt;
}

}  // namespace plandrix::engine
