#include "engine/units.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <numeric>
#include <vector>

#include <fmt/format.h>

#include "doc/header.hpp"
#include "doc/text.hpp"

namespace plandrix::engine {

namespace text = doc::text;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr std::int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
// At or above this many feet, inches or fractions the counts no longer fit a
// 64-bit integer safely; such distances are written in plain fixed point.
constexpr double kLargestCount = 9e18;

int clamp_precision(std::int64_t p) { return static_cast<int>(std::clamp<std::int64_t>(p, 0, 8)); }

// Correctly rounded fixed point (ties to even on the exact binary value).
std::string fixed(double value, int decimals) { return fmt::format("{:.{}f}", value, decimals); }

double degrees_to_radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
double grads_to_radians(double grads) { return degrees_to_radians(grads * 0.9); }

// The value in scientific notation with 15 significant digits: the digits of
// the mantissa (sign and point left out) and the decimal exponent.
struct Scientific {
    char digits[15];
    int exponent = 0;
};

Scientific scientific(double magnitude) {
    char buf[40];
    auto out = fmt::format_to_n(buf, sizeof buf - 1, "{:.14e}", magnitude);
    std::string_view s(buf, out.size);
    Scientific sc{};
    sc.digits[0] = s[0];
    for (int k = 1; k < 15; ++k) sc.digits[k] = s[static_cast<std::size_t>(k) + 1];
    std::string_view exp = s.substr(s.find('e') + 1);
    bool negative = exp.front() == '-';
    exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), sc.exponent);
    if (negative) sc.exponent = -sc.exponent;
    return sc;
}

// " num/den" reduced, or nothing for a zero numerator.
std::string fraction_text(std::uint64_t num, std::uint64_t den) {
    if (num == 0) return {};
    std::uint64_t g = std::gcd(num, den);
    return fmt::format(" {}/{}", num / g, den / g);
}

std::string_view strip_trailing(std::string_view s, char c) {
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
    return s;
}

// Splits trimmed text at runs of Unicode white space.
std::vector<std::string_view> split_words(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t start = 0, i = 0;
    bool in_word = false;
    while (i < s.size()) {
        char32_t c = 0;
        std::size_t n = text::decode_utf8(s, i, c);
        if (n == 0) n = 1;
        bool blank = text::trim(s.substr(i, n)).empty();
        if (blank && in_word) words.push_back(s.substr(start, i - start));
        if (!blank && !in_word) start = i;
        in_word = !blank;
        i += n;
    }
    if (in_word) words.push_back(s.substr(start));
    return words;
}

bool starts_with_sign(std::string_view s) { return !s.empty() && (s.front() == '+' || s.front() == '-'); }

// Inches as typed after the feet, or alone: one number or fraction, or a
// whole number and a fraction separated by blanks ("1 3/4").
std::optional<double> parse_inches(std::string_view s) {
    auto words = split_words(s);
    if (words.size() == 1) return parse_number_or_fraction(words[0]);
    if (words.size() != 2) return std::nullopt;
    std::string_view frac = words[1];
    auto slash = frac.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    if (starts_with_sign(text::trim(frac.substr(0, slash))) || starts_with_sign(text::trim(frac.substr(slash + 1))))
        return std::nullopt;
    auto whole = text::parse_f64(words[0]);
    auto part = parse_number_or_fraction(frac);
    if (!whole || !part) return std::nullopt;
    return *whole + *part;
}

std::string surveyor_bearing(double deg, int p) {
    char first = 'N', second = 'E';
    double bearing = 0.0;
    if (deg <= 90.0) {
        bearing = 90.0 - deg;
    } else if (deg <= 180.0) {
        second = 'W';
        bearing = deg - 90.0;
    } else if (deg <= 270.0) {
        first = 'S';
        second = 'W';
        bearing = 270.0 - deg;
    } else {
        first = 'S';
        bearing = deg - 270.0;
    }
    std::string dms = units::format_dms(bearing, p);
    if (p >= 1) {
        // Along an axis the bearing collapses to the axis letter.
        if (dms == units::format_dms(0.0, p)) return std::string(1, first);
        if (dms == units::format_dms(90.0, p)) return std::string(1, second);
    }
    return fmt::format("{} {} {}", first, dms, second);
}

}  // namespace

std::optional<double> parse_number_or_fraction(std::string_view word) {
    auto slash = word.find('/');
    if (slash == std::string_view::npos) return text::parse_f64(word);
    auto num = text::parse_f64(text::trim(word.substr(0, slash)));
    auto den = text::parse_f64(text::trim(word.substr(slash + 1)));
    if (!num || !den || *den == 0.0) return std::nullopt;
    return *num / *den;
}

namespace units {

AngleSettings AngleSettings::from_document(const doc::Header& header) {
    AngleSettings s;
    s.aunits = header.get_i64("AUNITS", 0);
    s.angbase = header.get_f64("ANGBASE", 0.0);
    s.angdir = header.get_i64("ANGDIR", 0) != 0;
    return s;
}

// --- formatting ---------------------------------------------------------

std::string format_number(double value, int precision) {
    precision = std::clamp(precision, 0, 8);
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

    Scientific sc = scientific(std::fabs(value));
    // Keep the digits down to the last decimal; those past the 15th are 0.
    long keep = static_cast<long>(sc.exponent) + precision + 1;
    std::string digits;
    for (long i = 0; i < keep; ++i) digits.push_back(i < 15 ? sc.digits[i] : '0');
    if (keep >= 0 && keep < 15 && sc.digits[keep] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) digits.insert(digits.begin(), '1');
        else ++digits[i - 1];
    }
    std::size_t first = digits.find_first_not_of('0');
    digits.erase(0, first == std::string::npos ? digits.size() : first);
    auto width = static_cast<std::size_t>(precision) + 1;
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    if (precision > 0) digits.insert(digits.size() - static_cast<std::size_t>(precision), 1, '.');
    if (value < 0 && digits.find_first_of("123456789") != std::string::npos) digits.insert(0, 1, '-');
    return digits;
}

std::string format_distance(double value, std::int64_t lunits, std::int64_t luprec) {
    if (!std::isfinite(value)) return "0";
    const int p = clamp_precision(luprec);
    const double a = std::fabs(value);
    const char* sign = value < 0 ? "-" : "";
    switch (lunits) {
        case 1: {
            auto s = fmt::format("{:.14e}", value);
            auto e = s.find('e');
            double mantissa = 0.0;
            std::from_chars(s.data(), s.data() + e, mantissa);
            int exponent = 0;
            std::string_view exp(s.data() + e + 1, s.size() - e - 1);
            if (exp.front() == '+') exp.remove_prefix(1);
            std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
            std::string m = format_number(mantissa, p);
            std::string_view body = m;
            if (body.starts_with('-')) body.remove_prefix(1);
            if (body.size() >= 2 && body.starts_with("10")) {
                // Rounding carried the mantissa to ten.
                m = format_number(mantissa / 10.0, p);
                ++exponent;
            }
            return fmt::format("{}E{}{:02}", m, exponent >= 0 ? '+' : '-', std::abs(exponent));
        }
        case 3: {
            const auto scale = static_cast<double>(kPowersOfTen[p]);
            double r = std::round(a * scale) / scale;
            if (!std::isfinite(r)) r = a;
            double feet = std::floor(r / 12.0);
            if (feet >= kLargestCount) return fixed(value, p);
            double inches = r - 12.0 * feet;
            return fmt::format("{}{}'-{:.{}f}\"", sign, static_cast<std::int64_t>(feet), inches, p);
        }
        case 4:
        case 5: {
            const std::uint64_t den = std::uint64_t{1} << p;
            double u = std::round(a * static_cast<double>(den));
            if (!(u < kLargestCount)) return fixed(value, p);
            auto count = static_cast<std::uint64_t>(u);
            if (lunits == 5) return fmt::format("{}{}{}", sign, count / den, fraction_text(count % den, den));
            std::uint64_t feet = count / (12 * den);
            std::uint64_t rest = count - feet * 12 * den;
            return fmt::format("{}{}'-{}{}\"", sign, feet, rest / den, fraction_text(rest % den, den));
        }
        default:
            return format_number(value, p);
    }
}

double snap_full_turn(double value, double full_turn, int precision) {
    precision = std::clamp(precision, 0, 8);
    std::string turn = fixed(full_turn, precision);
    auto back = text::parse_f64(turn);
    bool turn_exact = back && *back == full_turn;
    if ((turn_exact || full_turn - value < 0.000001) && fixed(value, precision) == turn) return 0.0;
    return value;
}

std::string format_dms(double degrees, int precision) {
    const int p = std::clamp(precision, 0, 8);
    const int decimals = p > 4 ? p - 4 : 0;
    const std::int64_t b = kPowersOfTen[decimals];
    // Counted in units of 1/b second; the step is what the precision shows.
    const std::int64_t step = p == 0 ? 3600 * b : p <= 2 ? 60 * b : p <= 4 ? b : 1;
    const std::int64_t full_turn = 1296000 * b;
    double deg = std::isfinite(degrees) ? degrees : 0.0;
    if (deg < 0.0 || deg >= 360.0) {
        // Whole turns do not change the text; keeping within one turn keeps
        // the counts small.
        deg = std::fmod(deg, 360.0);
        if (deg < 0.0) deg += 360.0;
    }
    const auto steps = static_cast<std::int64_t>(std::round(deg * static_cast<double>(3600 * b / step)));
    const std::int64_t units = steps * step % full_turn;
    const std::int64_t d = units / (3600 * b);
    const std::int64_t m = units / (60 * b) % 60;
    const std::int64_t rest = units % (60 * b);
    if (p == 0) return fmt::format("{}d", d);
    if (p <= 2) return fmt::format("{}d{}'", d, m);
    if (decimals == 0) return fmt::format("{}d{}'{}\"", d, m, rest);
    return fmt::format("{}d{}'{}.{:0{}}\"", d, m, rest / b, rest % b, decimals);
}

std::string format_angle(double radians, std::int64_t aunits, std::int64_t auprec) {
    double reduced = std::isfinite(radians) ? std::fmod(radians, kTwoPi) : 0.0;
    if (reduced < 0.0) reduced += kTwoPi;
    if (reduced >= kTwoPi) reduced = 0.0;
    const double deg = reduced * kDegreesPerRadian;
    const int p = clamp_precision(auprec);
    switch (aunits) {
        case 1: return format_dms(deg, p);
        case 2: return fixed(snap_full_turn(deg / 0.9, 400.0, p), p) + "g";
        case 3: return fixed(snap_full_turn(reduced, kTwoPi, p), p) + "r";
        case 4: return surveyor_bearing(deg, p);
        default: return fixed(snap_full_turn(deg, 360.0, p), p);
    }
}

// --- reading --------------------------------------------------------------

std::optional<double> parse_distance(std::string_view input) {
    std::string_view s = text::trim(input);
    if (s.empty()) return std::nullopt;
    if (auto plain = text::parse_f64(s)) {
        if (!std::isfinite(*plain)) return std::nullopt;
        return plain;
    }
    bool negative = false;
    if (s.front() == '-') {
        negative = true;
        s = text::trim(s.substr(1));
    }
    if (starts_with_sign(s)) return std::nullopt;

    std::optional<double> result;
    if (auto mark = s.find('\''); mark != std::string_view::npos) {
        auto feet = text::parse_f64(text::trim(s.substr(0, mark)));
        if (!feet) return std::nullopt;
        std::string_view rest = s.substr(mark + 1);
        while (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
        rest = text::trim(strip_trailing(text::trim(rest), '"'));
        if (rest.empty()) {
            result = 12.0 * *feet;
        } else {
            auto inches = parse_inches(rest);
            if (!inches) return std::nullopt;
            result = 12.0 * *feet + *inches;
        }
    } else {
        std::string_view rest = text::trim(strip_trailing(s, '"'));
        if (rest.empty()) return std::nullopt;
        result = parse_inches(rest);
        if (!result) return std::nullopt;
    }
    double v = negative ? -*result : *result;
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> parse_dms(std::string_view input) {
    std::string_view s = text::trim(input);
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s = text::trim(s.substr(1));
    }
    auto d = s.find('d');
    auto degrees = text::parse_f64(text::trim(s.substr(0, d)));
    if (!degrees) return std::nullopt;
    double total = *degrees;
    std::string_view rest = d == std::string_view::npos ? std::string_view{} : text::trim(s.substr(d + 1));
    if (!rest.empty()) {
        auto in_range = [](std::optional<double> v) { return v && *v >= 0.0 && *v <= 60.0; };
        auto apostrophe = rest.find('\'');
        std::string_view minutes = text::trim(rest.substr(0, apostrophe));
        std::string_view seconds = apostrophe == std::string_view::npos
                                       ? std::string_view{}
                                       : text::trim(strip_trailing(text::trim(rest.substr(apostrophe + 1)), '"'));
        if (!minutes.empty()) {
            auto m = text::parse_f64(minutes);
            if (!in_range(m)) return std::nullopt;
            total += *m / 60.0;
        }
        if (!seconds.empty()) {
            auto sec = text::parse_f64(seconds);
            if (!in_range(sec)) return std::nullopt;
            total += *sec / 3600.0;
        }
    }
    if (!std::isfinite(total)) return std::nullopt;
    return negative ? -total : total;
}

std::optional<ParsedAngle> parse_angle(std::string_view input, std::int64_t aunits) {
    const std::string lowered = text::ascii_lower(text::trim(input));
    std::string_view s = lowered;
    if (s.empty()) return std::nullopt;

    auto finite = [](double radians, bool is_direction) -> std::optional<ParsedAngle> {
        if (!std::isfinite(radians)) return std::nullopt;
        return ParsedAngle{radians, is_direction};
    };
    const char last = s.back();
    if (last == 'g' || last == 'r') {
        auto v = text::parse_f64(text::trim(s.substr(0, s.size() - 1)));
        if (!v) return std::nullopt;
        return finite(last == 'g' ? grads_to_radians(*v) : *v, false);
    }
    if (s.size() == 1) {
        switch (s.front()) {
            case 'e': return ParsedAngle{0.0, true};
            case 'n': return ParsedAngle{std::numbers::pi / 2.0, true};
            case 'w': return ParsedAngle{std::numbers::pi, true};
            case 's': return ParsedAngle{3.0 * std::numbers::pi / 2.0, true};
            default: break;
        }
    }
    if (s.size() > 1 && (s.front() == 'n' || s.front() == 's') && (last == 'e' || last == 'w')) {
        auto t = parse_dms(text::trim(s.substr(1, s.size() - 2)));
        if (t && *t >= 0.0 && *t <= 90.0) {
            const bool north = s.front() == 'n', east = last == 'e';
            double deg = north ? (east ? 90.0 - *t : 90.0 + *t) : (east ? 270.0 + *t : 270.0 - *t);
            return finite(degrees_to_radians(deg), true);
        }
    }
    if (auto v = text::parse_f64(s)) {
        double radians = aunits == 2 ? grads_to_radians(*v) : aunits == 3 ? *v : degrees_to_radians(*v);
        return finite(radians, false);
    }
    if (auto deg = parse_dms(s)) return finite(degrees_to_radians(*deg), false);
    return std::nullopt;
}

std::optional<double> read_angle_text(const AngleSettings& settings, std::string_view input) {
    std::string_view s = text::trim(input);
    std::optional<double> result;
    if (s.starts_with("<<<")) {
        if (auto a = parse_angle(s.substr(3), settings.aunits)) result = a->radians;
    } else if (s.starts_with("<<")) {
        if (auto a = parse_angle(s.substr(2), 0); a && !a->is_direction) result = a->radians;
    } else if (auto a = parse_angle(s, settings.aunits)) {
        // Compass directions and bearings already name an absolute direction.
        if (a->is_direction) result = a->radians;
        else result = settings.angdir ? settings.angbase - a->radians : settings.angbase + a->radians;
    }
    if (!result || !std::isfinite(*result)) return std::nullopt;
    return result;
}

}  // namespace units
}  // namespace plandrix::engine
