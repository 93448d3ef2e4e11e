#include "doc/linetype.hpp"

#include <cmath>
#include <numbers>
#include <span>
#include <unordered_set>

#include <fmt/format.h>

#include "doc/text.hpp"

namespace plandrix::doc {

namespace {

constexpr std::size_t kMaxProblems = 100;
constexpr std::size_t kMaxNameChars = 255;
constexpr std::size_t kMaxDescriptionChars = 255;
constexpr std::size_t kMaxTextChars = 255;
constexpr std::size_t kMaxElements = 256;
// Two commas per element leave room for the alignment field and for the
// text and shape elements, whose options the bracket keeps in one field.
constexpr std::size_t kMaxFieldCommas = 2 * kMaxElements;
constexpr std::size_t kMaxLinetypes = 4096;
constexpr double kMaxLength = 1e6;
constexpr double kMaxAngle = 1e5;

// Code points below 32 and 127 to 159. In UTF-8 the ones above 127 are the
// two-byte sequences C2 80 to C2 9F.
std::size_t control_char_length(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x20 || b == 0x7F) return 1;
    if (b == 0xC2 && i + 1 < s.size()) {
        auto next = static_cast<unsigned char>(s[i + 1]);
        if (next >= 0x80 && next <= 0x9F) return 2;
    }
    return 0;
}

bool has_control_chars(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (control_char_length(s, i) != 0) return true;
    return false;
}

std::string without_control_chars(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = control_char_length(s, i);
        if (n == 0) out += s[i++];
        else i += n;
    }
    return out;
}

// A trimmed, finite number of at most `limit` in magnitude.
std::optional<double> bounded_number(std::string_view s, double limit) {
    auto v = text::parse_f64(text::trim(s));
    if (!v || !std::isfinite(*v) || std::fabs(*v) > limit) return std::nullopt;
    return v;
}

// An angle in degrees (no suffix or "d"), grads ("g") or radians ("r"),
// given in radians.
std::optional<double> parse_element_angle(std::string_view value) {
    std::string s = text::ascii_lower(text::trim(value));
    double to_radians = std::numbers::pi / 180.0;
    if (!s.empty()) {
        switch (s.back()) {
            case 'd': s.pop_back(); break;
            case 'g': s.pop_back(); to_radians = std::numbers::pi / 200.0; break;
            case 'r': s.pop_back(); to_radians = 1.0; break;
            default: break;
        }
    }
    auto v = bounded_number(s, kMaxAngle);
    if (!v) return std::nullopt;
    return *v * to_radians;
}

using ParseResult = std::expected<void, std::string>;

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

// Reads the content of a bracketed text element (within the brackets,
// trimmed, starting with the quote) into `out`.
ParseResult parse_text_element(std::string_view content, LinetypeElement& out) {
    std::string_view rest = content.substr(1);
    std::size_t quote = rest.find('"');
    if (quote == std::string_view::npos) return fail("unclosed text quote");
    std::string_view body = rest.substr(0, quote);
    if (text::char_count(body) > kMaxTextChars || has_control_chars(body))
        return fail("embedded text that is too long or has control characters");
    out.text = std::string(body);

    rest = rest.substr(quote + 1);
    std::size_t comma = rest.find(',');
    if (!text::trim(rest.substr(0, comma)).empty()) return fail("text element: expected a comma after the text");
    if (comma == std::string_view::npos) return fail("text element: the text style is missing");
    rest = rest.substr(comma + 1);

    bool first = true;
    while (true) {
        comma = rest.find(',');
        std::string_view part = text::trim(rest.substr(0, comma));
        if (first) {
            if (part.empty() || part.find('=') != std::string_view::npos)
                return fail("text element: the text style is missing");
            out.style = std::string(part);
            first = false;
        } else if (!part.empty()) {
            std::size_t eq = part.find('=');
            if (eq == std::string_view::npos) return fail(fmt::format("text element: `{}` is not key=value", part));
            std::string key = text::ascii_upper(text::trim(part.substr(0, eq)));
            std::string_view value = part.substr(eq + 1);
            if (key == "S") {
                auto v = bounded_number(value, kMaxLength);
                if (!v || *v <= 0) return fail(fmt::format("text element: bad scale `{}`", value));
                out.scale = *v;
            } else if (key == "R" || key == "U" || key == "A") {
                auto v = parse_element_angle(value);
                if (!v) return fail(fmt::format("text element: bad rotation `{}`", value));
                out.rotation = *v;
                out.absolute = key == "A";
            } else if (key == "X" || key == "Y") {
                auto v = bounded_number(value, kMaxLength);
                if (!v) return fail(fmt::format("text element: bad {} offset `{}`", key, value));
                (key == "X" ? out.offset.x : out.offset.y) = *v;
            } else {
                return fail(fmt::format("text element: unknown option `{}`", key));
            }
        }
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return {};
}

// Cuts a pattern line into trimmed fields at the commas outside double
// quotes and square brackets.
std::expected<std::vector<std::string_view>, std::string> split_pattern_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    bool in_quotes = false;
    std::size_t depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            in_quotes = !in_quotes;
        } else if (in_quotes) {
            continue;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (depth == 0) return fail("a ] without its [");
            --depth;
        } else if (c == ',' && depth == 0) {
            fields.push_back(text::trim(line.substr(start, i - start)));
            start = i + 1;
            if (fields.size() > kMaxFieldCommas) return fail("more than 256 elements");
        }
    }
    if (in_quotes || depth > 0) return fail("an unclosed [ or \"");
    fields.push_back(text::trim(line.substr(start)));
    return fields;
}

std::optional<double> dash_length(std::string_view field) { return bounded_number(field, kMaxLength); }

// Parses the pattern line of linetype `name`. Shape elements are reported
// into `problems` on the way; the first real fault ends the parse.
std::expected<std::vector<LinetypeElement>, std::string> parse_pattern(std::string_view line, std::string_view name,
                                                                      std::size_t line_number,
                                                                      std::vector<std::string>& problems) {
    auto split = split_pattern_fields(line);
    if (!split) return std::unexpected(split.error());
    std::span<const std::string_view> fields = *split;

    if (fields.front() == "A" || fields.front() == "a") {
        fields = fields.subspan(1);
    } else if (!dash_length(fields.front()) && !fields.front().starts_with('[')) {
        return fail(fmt::format("unknown alignment `{}` (expected A)", fields.front()));
    }

    std::vector<LinetypeElement> pattern;
    for (std::string_view field : fields) {
        if (field.empty()) continue;
        if (pattern.size() >= kMaxElements) return fail("more than 256 elements");
        if (!field.starts_with('[')) {
            auto length = dash_length(field);
            if (!length) return fail(fmt::format("`{}` is not a dash length", field));
            pattern.emplace_back().length = *length;
            continue;
        }
        if (field.size() < 2 || !field.ends_with(']'))
            return fail(fmt::format("`{}` is not a complete [ ] element", field));
        std::string_view content = text::trim(field.substr(1, field.size() - 2));
        if (!content.starts_with('"')) {
            std::string_view shape = text::trim(content.substr(0, content.find(',')));
            add_problem(problems, line_number,
                        fmt::format("linetype {}: shape {} needs an SHX shape file, which Plandrix can't read; left out",
                                    name, shape));
            continue;
        }
        LinetypeElement text_element;
        if (auto r = parse_text_element(content, text_element); !r) return std::unexpected(r.error());
        // A text rides on the element before it; a text with no element of
        // its own to ride on gets a dot.
        if (pattern.empty() || pattern.back().text) pattern.push_back(LinetypeElement{});
        LinetypeElement& target = pattern.back();
        target.text = std::move(text_element.text);
        target.style = std::move(text_element.style);
        target.scale = text_element.scale;
        target.rotation = text_element.rotation;
        target.offset = text_element.offset;
        target.absolute = text_element.absolute;
    }

    if (pattern.empty()) return fail("no dashes");
    bool all_zero_plain = true;
    for (const auto& e : pattern)
        if (e.length != 0.0 || e.text) all_zero_plain = false;
    if (all_zero_plain) return fail("every element has zero length");
    return pattern;
}

}  // namespace

void add_problem(std::vector<std::string>& problems, std::size_t line, std::string_view message) {
    if (problems.size() < kMaxProblems) problems.push_back(fmt::format("line {}: {}", line, message));
    else if (problems.size() == kMaxProblems) problems.emplace_back("more problems not listed");
}

std::vector<std::string_view> definition_file_lines(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(text::trim(line));
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

std::expected<DefinitionHeader, DocError> check_definition_name(std::string_view header) {
    std::size_t comma = header.find(',');
    std::string_view name = text::trim(header.substr(0, comma));
    if (name.empty()) return std::unexpected(DocError::plain("a definition without a name"));
    if (text::char_count(name) > kMaxNameChars || has_control_chars(name))
        return std::unexpected(DocError::plain("a definition name that is too long or has control characters"));
    std::string description;
    if (comma != std::string_view::npos) {
        description = without_control_chars(text::trim(header.substr(comma + 1)));
        description.resize(text::first_chars(description, kMaxDescriptionChars).size());
    }
    return DefinitionHeader{std::string(name), std::move(description)};
}

LinetypeFile parse_lin_file(std::string_view text) {
    LinetypeFile out;
    struct OpenHeader {
        DefinitionHeader header;
        std::size_t line = 0;
    };
    std::optional<OpenHeader> open;
    std::unordered_set<std::string> accepted_names;  // ASCII lower case

    auto close_unused_header = [&] {
        if (open)
            add_problem(out.problems, open->line,
                        fmt::format("linetype {} has no pattern line; skipped", open->header.name));
        open.reset();
    };

    const auto lines = definition_file_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t number = i + 1;
        std::string_view line = lines[i];
        if (line.empty() || line.starts_with(';')) continue;
        if (text::char_count(line) > kMaxDefinitionLineChars) {
            add_problem(out.problems, number, "line too long; skipped");
            continue;
        }
        if (line.starts_with('*')) {
            close_unused_header();
            auto header = check_definition_name(line.substr(1));
            if (!header) add_problem(out.problems, number, header.error().message() + "; skipped");
            else open = OpenHeader{std::move(*header), number};
            continue;
        }
        if (!open) {
            add_problem(out.problems, number, "pattern line without a *NAME line before it; skipped");
            continue;
        }
        DefinitionHeader header = std::move(open->header);
        open.reset();
        if (out.linetypes.size() >= kMaxLinetypes) {
            add_problem(out.problems, number, "more than 4096 linetypes; the rest are skipped");
            return out;
        }
        std::string key = text::ascii_lower(header.name);
        if (accepted_names.contains(key)) {
            add_problem(out.problems, number,
                        fmt::format("linetype {} is defined twice; the first definition is kept", header.name));
            continue;
        }
        auto pattern = parse_pattern(line, header.name, number, out.problems);
        if (!pattern) {
            add_problem(out.problems, number, fmt::format("linetype {}: {}; skipped", header.name, pattern.error()));
            continue;
        }
        accepted_names.insert(std::move(key));
        out.linetypes.push_back(Linetype{std::move(header.name), std::move(header.description), std::move(*pattern)});
    }
    close_unused_header();
    return out;
}

}  // namespace plandrix::doc
