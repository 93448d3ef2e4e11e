#include "render/dim/number_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

namespace plandrix::render::dim {

namespace {

constexpr std::string_view kDegree = "\xC2\xB0";

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// A float to a 64-bit integer, saturating; not a number gives 0.
std::int64_t saturate_i64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

double pow10(int p) { return std::pow(10.0, p); }

std::string digits(std::int64_t v) { return std::to_string(v); }

}  // namespace

std::string format_decimal(double value, std::uint8_t decimals, std::uint8_t zero_suppression,
                           std::string_view separator) {
    value = finite_or_zero(value);
    const int p = std::min<int>(decimals, 8);
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, p);
    std::string t(buf, res.ptr);
    if (t.starts_with('-') && t.find_first_not_of("-.0") == std::string::npos) t.erase(0, 1);
    if ((zero_suppression & 8) && t.find('.') != std::string::npos) {
        while (t.ends_with('0')) t.pop_back();
        while (t.ends_with('.')) t.pop_back();
    }
    if ((zero_suppression & 4) && t.size() > 1) {
        if (t.starts_with("0."))
            t.erase(0, 1);
        else if (t.size() > 2 && t.starts_with("-0."))
            t.erase(1, 1);
    }
    if (t.empty() || t == "-") t = "0";
    if (!separator.empty() && separator != ".") {
        std::string out;
        for (char c : t) {
            if (c == '.')
                out += separator;
            else
                out += c;
        }
        t = std::move(out);
    }
    return t;
}

Fraction format_fraction(double value, std::uint8_t precision, std::uint8_t fraction) {
    const std::int64_t d = std::int64_t{1} << std::min<int>(precision, 8);
    const double scaled = std::clamp(std::round(static_cast<double>(d) * value), -9e15, 9e15);
    const std::int64_t n = std::isnan(scaled) ? 0 : static_cast<std::int64_t>(scaled);
    Fraction f;
    f.whole = n / d;
    const std::int64_t r = n - f.whole * d;
    if (r == 0) {
        f.plain = f.coded = digits(f.whole);
        f.is_zero = f.whole == 0;
        return f;
    }
    const std::int64_t g = std::gcd(r < 0 ? -r : r, d);
    const std::string num = digits(r / g), den = digits(d / g);
    const std::string plain_fraction = num + "/" + den;
    const std::string coded_fraction = fraction == 2   ? plain_fraction
                                       : fraction == 1 ? "\\S" + num + "#" + den + ";"
                                                       : "\\S" + num + "/" + den + ";";
    if (f.whole == 0) {
        f.plain = plain_fraction;
        f.coded = coded_fraction;
    } else {
        f.plain = digits(f.whole) + " " + plain_fraction;
        f.coded = fraction == 2 ? digits(f.whole) + " " + coded_fraction : digits(f.whole) + coded_fraction;
    }
    return f;
}

FormattedNumber format_feet_inches(bool negative, std::int64_t feet, std::string_view inches_plain,
                                   std::string_view inches_coded, bool inches_zero, std::uint8_t zero_suppression) {
    const int rule = zero_suppression & 3;
    const bool show_feet = rule == 1 || rule == 2 || feet != 0;
    bool show_inches = true;
    if (inches_zero && (zero_suppression & 1) == 0) show_inches = feet == 0 && !show_feet;
    const bool minus = inches_zero ? negative && feet != 0 : negative;
    auto form = [&](std::string_view inches) {
        std::string s = minus ? "-" : "";
        if (show_feet) {
            s += digits(feet) + "'";
            if (show_inches) s += "-";
        }
        if (show_inches) {
            s += inches;
            s += "\"";
        }
        return s;
    };
    return {form(inches_plain), form(inches_coded)};
}

FormattedNumber format_linear(double value, const NumberFormat& f) {
    value = finite_or_zero(value);
    if (std::isfinite(f.round) && f.round > 0.0) value = std::round(value / f.round) * f.round;
    const int p = std::min<int>(f.decimals, 8);
    switch (f.unit) {
        case 1: {
            if (value == 0.0 || !std::isfinite(value)) {
                const std::string t = format_decimal(0.0, f.decimals, f.zero_suppression & 8, f.separator) + "E+00";
                return {t, t};
            }
            const double le = std::floor(std::log10(std::abs(value)));
            int e = std::isnan(le) ? 0
                                   : static_cast<int>(std::clamp(le, double(std::numeric_limits<std::int32_t>::min()),
                                                                 double(std::numeric_limits<std::int32_t>::max())));
            double m = value / pow10(e);
            if (std::round(std::abs(m) * pow10(p)) / pow10(p) >= 10.0) {
                m /= 10.0;
                ++e;
            }
            std::string exp = std::to_string(e < 0 ? -static_cast<std::int64_t>(e) : e);
            if (exp.size() < 2) exp.insert(0, 2 - exp.size(), '0');
            const std::string t = format_decimal(m, f.decimals, f.zero_suppression & 8, f.separator) + "E" +
                                  (e < 0 ? "-" : "+") + exp;
            return {t, t};
        }
        case 3: {
            const double v = std::round(std::abs(value) * pow10(p)) / pow10(p);
            const std::int64_t feet = saturate_i64(std::floor(v / 12.0 + 1e-12));
            const double inches = std::max(v - 12.0 * static_cast<double>(feet), 0.0);
            const std::string text = format_decimal(inches, f.decimals, f.zero_suppression & 12, f.separator);
            return format_feet_inches(value < 0.0, feet, text, text, inches < 0.5 / pow10(p), f.zero_suppression);
        }
        case 4: {
            const int s = std::min<int>(f.decimals, 8);
            const std::int64_t unit = std::int64_t{1} << s;
            const double scaled = std::min(std::round(std::abs(value) * static_cast<double>(unit)), 9e15);
            const std::int64_t n = std::isnan(scaled) ? 0 : static_cast<std::int64_t>(scaled);
            const std::int64_t feet = n / (12 * unit);
            const double inches = static_cast<double>(n - feet * 12 * unit) / static_cast<double>(unit);
            const Fraction fr = format_fraction(inches, f.decimals, f.fraction);
            return format_feet_inches(value < 0.0, feet, fr.plain, fr.coded, fr.is_zero, f.zero_suppression);
        }
        case 5: {
            const Fraction fr = format_fraction(std::abs(value), f.decimals, f.fraction);
            const std::string sign = value < 0.0 && fr.plain != "0" ? "-" : "";
            return {sign + fr.plain, sign + fr.coded};
        }
        default: {
            const std::string t = format_decimal(value, f.decimals, f.zero_suppression, f.separator);
            return {t, t};
        }
    }
}

std::string format_angle(double radians, std::uint8_t unit, std::uint8_t decimals, std::uint8_t zero_suppression,
                         std::string_view separator) {
    radians = finite_or_zero(radians);
    const double deg = radians * 57.29577951308232;
    switch (unit) {
        case 1: {
            const std::int64_t step = decimals == 0 ? 3600 : decimals <= 2 ? 60 : 1;
            const double k_real = std::round(deg * 3600.0 / static_cast<double>(step));
            const std::int64_t k = k_real < 0.0 ? 0 : saturate_i64(k_real);
            const std::int64_t s = k > std::numeric_limits<std::int64_t>::max() / step
                                       ? std::numeric_limits<std::int64_t>::max()
                                       : k * step;
            const std::int64_t d = s / 3600, m = s / 60 - d * 60, sec = s % 60;
            std::string t = digits(d) + std::string(kDegree);
            if (decimals >= 1) t += digits(m) + "'";
            if (decimals >= 3) t += digits(sec) + "\"";
            return t;
        }
        case 2: return format_decimal(deg / 0.9, decimals, zero_suppression, separator) + "g";
        case 3: return format_decimal(radians, decimals, zero_suppression, separator) + "r";
        default: return format_decimal(deg, decimals, zero_suppression, separator) + std::string(kDegree);
    }
}

}  // namespace plandrix::render::dim
