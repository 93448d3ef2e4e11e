#include "doc/pat_file.hpp"

#include <cmath>
#include <expected>

#include <fmt/format.h>

#include "doc/linetype.hpp"
#include "doc/text.hpp"

namespace plandrix::doc {

namespace {

constexpr double kMaxMagnitude = 1e6;
constexpr double kMinSpacing = 1e-9;
// Angle, origin x and y, delta x and y.
constexpr std::size_t kFamilyFixedNumbers = 5;

std::expected<PatternLine, std::string> parse_family(std::string_view line) {
    std::vector<double> numbers;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = line.find(',', start);
        std::string_view field =
            text::trim(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (numbers.size() >= kFamilyFixedNumbers + kMaxFamilyDashes)
            return std::unexpected("more than 256 dashes in a line family");
        if (!field.empty() || numbers.size() < kFamilyFixedNumbers) {
            auto v = text::parse_f64(field);
            if (!v || !std::isfinite(*v) || std::fabs(*v) > kMaxMagnitude)
                return std::unexpected(fmt::format("`{}` is not a number", field));
            numbers.push_back(*v);
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (numbers.size() < kFamilyFixedNumbers)
        return std::unexpected("a line family needs angle, x, y, delta-x and delta-y");
    if (std::fabs(numbers[4]) < kMinSpacing) return std::unexpected("a line family with zero spacing (delta-y)");
    return PatternLine{numbers[0],
                       {numbers[1], numbers[2]},
                       {numbers[3], numbers[4]},
                       std::vector<double>(numbers.begin() + kFamilyFixedNumbers, numbers.end())};
}

}  // namespace

void finish_pattern(std::optional<PatternInProgress>& open, std::vector<std::string>& problems,
                    std::vector<HatchPattern>& accepted) {
    if (!open) return;
    PatternInProgress closing = std::move(*open);
    open.reset();
    const std::string& name = closing.pattern.name;
    if (closing.skipped) return;
    if (closing.pattern.lines.empty()) {
        add_problem(problems, closing.line, fmt::format("pattern {} has no line families; skipped", name));
    } else if (accepted.size() >= kMaxFilePatterns) {
        add_problem(problems, closing.line, fmt::format("more than 4096 patterns; {} skipped", name));
    } else if (find_pattern(accepted, name)) {
        add_problem(problems, closing.line,
                    fmt::format("pattern {} is defined twice; the first definition is kept", name));
    } else {
        accepted.push_back(std::move(closing.pattern));
    }
}

PatternFile parse_pat_file(std::string_view text) {
    PatternFile out;
    std::optional<PatternInProgress> open;
    const auto lines = definition_file_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t number = i + 1;
        std::string_view line = text::trim(lines[i].substr(0, lines[i].find(';')));
        if (line.empty()) continue;
        if (text::char_count(line) > kMaxDefinitionLineChars) {
            add_problem(out.problems, number, "line too long; skipped");
            continue;
        }
        if (line.starts_with('*')) {
            finish_pattern(open, out.problems, out.patterns);
            auto header = check_definition_name(line.substr(1));
            if (!header) {
                add_problem(out.problems, number, header.error().message() + "; skipped");
                continue;
            }
            open = PatternInProgress{
                HatchPattern{text::ascii_upper(header->name), std::move(header->description), {}}, number, false};
            continue;
        }
        if (!open) {
            add_problem(out.problems, number, "line family without a *NAME line before it; skipped");
            continue;
        }
        if (open->skipped) continue;
        if (open->pattern.lines.size() >= kMaxPatternFamilies) {
            add_problem(out.problems, number,
                        fmt::format("pattern {}: more than 1024 line families; skipped", open->pattern.name));
            open->skipped = true;
            continue;
        }
        auto family = parse_family(line);
        if (!family) {
            add_problem(out.problems, number, fmt::format("pattern {}: {}; skipped", open->pattern.name, family.error()));
            open->skipped = true;
            continue;
        }
        open->pattern.lines.push_back(std::move(*family));
    }
    finish_pattern(open, out.problems, out.patterns);
    return out;
}

}  // namespace plandrix::doc
