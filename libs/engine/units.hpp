#pragma once

// Distances and angles as the user types and reads them: the text of a
// distance in the drawing's linear units (LUNITS, LUPREC), the text of an
// angle in its angular units (AUNITS, AUPREC), and the readers of typed
// distances and angles.
//
// Everything here is a pure function: callers read the unit settings from the
// drawing and pass them in (LUNITS 2, LUPREC 4, AUNITS 0 and AUPREC 0 when the
// drawing lacks them). Feet-and-inch forms count one inch as one drawing unit
// and one foot as 12, whatever the insertion units are.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plandrix::doc {
class Header;
}

namespace plandrix::engine {

// A word that is a plain number ("2.5") or a fraction of two plain numbers
// ("3/4", "1.5/2"); a zero denominator gives none.
std::optional<double> parse_number_or_fraction(std::string_view word);

namespace units {

// The result of reading an angle: radians as typed, and whether the text named
// a compass direction or a surveyor's bearing. Such directions are already
// measured from east, counter-clockwise; every other angle is relative to the
// drawing's ANGBASE and ANGDIR, which the caller applies.
struct ParsedAngle {
    double radians = 0.0;
    bool is_direction = false;
    friend bool operator==(const ParsedAngle&, const ParsedAngle&) = default;
};

// How a drawing measures angles: the angular unit kind, the direction of
// angle zero (radians) and whether angles grow clockwise.
struct AngleSettings {
    std::int64_t aunits = 0;
    double angbase = 0.0;
    bool angdir = false;
    friend bool operator==(const AngleSettings&, const AngleSettings&) = default;

    // AUNITS as an integer, else 0; ANGBASE as a finite real (text is read),
    // else 0; ANGDIR set when it reads as a non-zero integer.
    static AngleSettings from_document(const doc::Header& header);
};

// --- formatting ---------------------------------------------------------

// Fixed point with `precision` decimals (0 to 8), rounded as a decimal number
// half away from zero after writing the value with 15 significant digits, so
// 2.675 at 2 gives "2.68". A negative value that rounds to zero has no sign.
std::string format_number(double value, int precision);

// The distance in the linear unit kind (1 Scientific, 2 Decimal,
// 3 Engineering, 4 Architectural, 5 Fractional; anything else Decimal), with
// `luprec` clamped to 0..8. A distance that is not finite is "0".
std::string format_distance(double value, std::int64_t lunits, std::int64_t luprec);

// The angle, reduced into one turn, in the angular unit kind (0 decimal
// degrees, 1 degrees/minutes/seconds, 2 grads, 3 radians, 4 surveyor's
// bearing; anything else decimal degrees), with `auprec` clamped to 0..8.
std::string format_angle(double radians, std::int64_t aunits, std::int64_t auprec);

// A non-negative number of degrees as degrees, minutes and seconds at a
// precision of 0 to 8: "45d", "45d30'", "45d30'15\"", "45d30'15.25\"".
std::string format_dms(double degrees, int precision);

// 0 in place of a value that would print as the full turn at `precision`
// decimals, else the value.
double snap_full_turn(double value, double full_turn, int precision);

// --- reading --------------------------------------------------------------

// A typed distance in any linear unit kind: a plain number, feet and inches
// ("1'6", "1'-6 1/2\"", "-2'"), inches with a fraction ("1 3/4", "3/4").
std::optional<double> parse_distance(std::string_view text);

// A typed angle: grads ("50g") and radians ("0.7854r") in any unit kind, a
// compass letter or a surveyor's bearing ("N45d0'0\"E"), a plain number in
// the unit kind `aunits`, or degrees/minutes/seconds ("45d30'").
std::optional<ParsedAngle> parse_angle(std::string_view text, std::int64_t aunits);

// Degrees, minutes and seconds ("45d30'15\"", "-10d5'", "12.5") as a number
// of degrees; minutes and seconds must lie within 0..60.
std::optional<double> parse_dms(std::string_view text);

// A typed angle as an absolute direction in radians. A plain angle is taken
// in the drawing's unit and turned by ANGBASE and ANGDIR; after "<<" the rest
// is read in decimal degrees and after "<<<" in the drawing's unit, both as
// they are. A compass direction or bearing is absolute already.
std::optional<double> read_angle_text(const AngleSettings& settings, std::string_view text);

}  // namespace units

// Whether typed text is an angle, as the absolute direction in radians that
// it names: the reading of every prompt that takes an angle.
inline std::optional<double> is_angle_text(const units::AngleSettings& settings, std::string_view text) {
    return units::read_angle_text(settings, text);
}

}  // namespace plandrix::engine
