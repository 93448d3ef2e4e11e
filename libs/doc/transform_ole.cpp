// Moving an OLE frame, which the model keeps as raw groups: the corner
// groups, and the copy of the corners at the head of the object's binary data
// that the embedding application reads.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/extents.hpp"
#include "doc/text.hpp"
#include "doc/transform.hpp"

namespace plandrix::doc::extents {

namespace {

// The binary header: the frame's corners as eight little-endian doubles,
// upper left (x1, y1), upper right (x2, y1), lower right (x2, y2), lower
// left (x1, y2).
constexpr std::size_t kHeaderBytes = 98;
constexpr std::array<std::size_t, 8> kCornerOffsets{2, 10, 26, 34, 50, 58, 74, 82};

// A run of header bytes read from one group 310.
struct HexRun {
    std::size_t tag = 0;    // index of the group
    std::size_t lead = 0;   // bytes of white space before the digits
    std::size_t bytes = 0;  // bytes taken from it
};

struct Header {
    std::array<std::uint8_t, kHeaderBytes> data{};
    std::vector<HexRun> runs;
};

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The first 98 bytes of the binary data, outside application groups; none
// when a group 310 on the way is not even-length ASCII hexadecimal or the
// data is shorter.
std::optional<Header> read_header(const std::vector<RawTag>& tags) {
    Header h;
    std::size_t collected = 0;
    bool in_application = false;
    for (std::size_t i = 0; i < tags.size() && collected < kHeaderBytes; ++i) {
        const RawTag& tag = tags[i];
        if (tag.code == 102) {
            in_application = tag.value.starts_with('{');
            continue;
        }
        if (in_application || tag.code != 310) continue;
        const std::string_view digits = text::trim(tag.value);
        if (digits.size() % 2 != 0) return std::nullopt;
        if (std::any_of(digits.begin(), digits.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; }))
            return std::nullopt;
        const std::size_t take = std::min(digits.size() / 2, kHeaderBytes - collected);
        for (std::size_t k = 0; k < take; ++k) {
            const int hi = hex_value(digits[2 * k]);
            const int lo = hex_value(digits[2 * k + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            h.data[collected + k] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        collected += take;
        h.runs.push_back({i, static_cast<std::size_t>(digits.data() - tag.value.data()), take});
    }
    if (collected < kHeaderBytes) return std::nullopt;
    return h;
}

double read_f64(const std::array<std::uint8_t, kHeaderBytes>& data, std::size_t at) {
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < 8; ++k) bits |= static_cast<std::uint64_t>(data[at + k]) << (8 * k);
    return std::bit_cast<double>(bits);
}

void write_f64(std::array<std::uint8_t, kHeaderBytes>& data, std::size_t at, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (std::size_t k = 0; k < 8; ++k) data[at + k] = static_cast<std::uint8_t>(bits >> (8 * k));
}

// Whether a stored corner value stands for the corner: equal up to a
// relative 2^-50, or within 1e-9 relative (1e-6 at most) for values that
// went through a text form.
bool agrees(double stored, double expected) {
    const double m = std::max(std::abs(stored), std::abs(expected));
    const double tolerance = std::max(m * 0x1p-50, std::min(std::max(m, 1.0) * 1e-9, 1e-6));
    return std::abs(stored - expected) <= tolerance;
}

// The letter case a new hexadecimal digit at `pos` takes: that of the
// nearest ASCII letter of the old text (the earlier one on a tie), looking
// forward no further than `limit`; upper case when there is none.
bool upper_case_at(std::string_view old, std::size_t pos, std::size_t limit) {
    const std::size_t end = std::min(old.size(), limit);
    for (std::size_t d = 0; d <= std::max(pos, end); ++d) {
        if (d <= pos && pos - d < old.size() && is_ascii_letter(old[pos - d]))
            return old[pos - d] >= 'A' && old[pos - d] <= 'Z';
        if (pos + d < end && is_ascii_letter(old[pos + d])) return old[pos + d] >= 'A' && old[pos + d] <= 'Z';
    }
    return true;
}

// Writes the header bytes back into the groups they were read from, in
// place of the digits that held them, each new digit in the letter case
// around it.
void write_header(std::vector<RawTag>& tags, const Header& h) {
    constexpr std::string_view kUpper = "0123456789ABCDEF";
    constexpr std::string_view kLower = "0123456789abcdef";
    std::size_t byte = 0;
    for (const HexRun& run : h.runs) {
        const std::string old = tags[run.tag].value;
        std::string& value = tags[run.tag].value;
        const std::size_t span_end = run.lead + 2 * run.bytes;
        for (std::size_t k = 0; k < run.bytes; ++k, ++byte) {
            const std::uint8_t b = h.data[byte];
            for (std::size_t half = 0; half < 2; ++half) {
                const std::size_t pos = run.lead + 2 * k + half;
                const unsigned nibble = half == 0 ? b >> 4 : b & 0x0F;
                const bool upper = upper_case_at(old, pos, span_end + 64);
                value[pos] = (upper ? kUpper : kLower)[nibble];
            }
        }
    }
}

struct Frame {
    double left, top, right, bottom;
};

// The frame's new corners: mapped directly when the transform keeps the
// axes, else the box of the same size (scaled, turned a quarter when the
// transform is closer to that) about the mapped centre.
std::optional<Frame> moved_frame(const OleFrameCorners& c, const geom::Affine2& m) {
    const double x1 = c.x1.value, y1 = c.y1.value, x2 = c.x2.value, y2 = c.y2.value;
    const double eps = (std::abs(m.a) + std::abs(m.b) + std::abs(m.c) + std::abs(m.d)) * 1e-12;
    Vec2 p, q;
    if ((std::abs(m.b) <= eps && std::abs(m.c) <= eps) || (std::abs(m.a) <= eps && std::abs(m.d) <= eps)) {
        p = m.apply({x1, y1});
        q = m.apply({x2, y2});
    } else {
        const Vec2 centre = m.apply({(x1 + x2) / 2.0, (y1 + y2) / 2.0});
        double k = std::sqrt(std::abs(m.determinant()));
        if (std::abs(k - 1.0) < 1e-12) k = 1.0;
        double w = k * std::abs(x2 - x1);
        double h = k * std::abs(y2 - y1);
        if (std::abs(m.b) > std::abs(m.a)) std::swap(w, h);
        p = {centre.x - w / 2.0, centre.y + h / 2.0};
        q = {centre.x + w / 2.0, centre.y - h / 2.0};
    }
    if (!p.is_finite() || !q.is_finite()) return std::nullopt;
    return Frame{std::min(p.x, q.x), std::max(p.y, q.y), std::max(p.x, q.x), std::min(p.y, q.y)};
}

}  // namespace

void transform_ole_frame(std::vector<RawTag>& tags, const geom::Affine2& m) {
    const std::optional<OleFrameCorners> corners = ole_frame_corners(tags);
    if (!corners) return;
    const std::optional<Frame> frame = moved_frame(*corners, m);
    if (!frame) return;

    tags[corners->x1.index].value = text::format_f64_fixed(frame->left);
    tags[corners->y1.index].value = text::format_f64_fixed(frame->top);
    tags[corners->x2.index].value = text::format_f64_fixed(frame->right);
    tags[corners->y2.index].value = text::format_f64_fixed(frame->bottom);

    std::optional<Header> header = read_header(tags);
    if (!header) return;
    const double x1 = corners->x1.value, y1 = corners->y1.value;
    const double x2 = corners->x2.value, y2 = corners->y2.value;
    const std::array<double, 8> old_values{x1, y1, x2, y1, x2, y2, x1, y2};
    for (std::size_t i = 0; i < kCornerOffsets.size(); ++i)
        if (!agrees(read_f64(header->data, kCornerOffsets[i]), old_values[i])) return;

    const Frame& f = *frame;
    const std::array<double, 8> new_values{f.left, f.top, f.right, f.top, f.right, f.bottom, f.left, f.bottom};
    for (std::size_t i = 0; i < kCornerOffsets.size(); ++i) write_f64(header->data, kCornerOffsets[i], new_values[i]);
    write_header(tags, *header);
}

}  // namespace plandrix::doc::extents
