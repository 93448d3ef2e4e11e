// Windows bitmaps: the core and info headers (up to version 5), palettes of
// 1, 4 and 8 bits, 16-, 24- and 32-bit pixels with or without bit fields,
// and the run-length forms of 4 and 8 bits.

#include <array>
#include <bit>
#include <optional>

#include "io/raster/load_image.hpp"

namespace plandrix::io::raster::detail {

namespace {

struct Header {
    std::uint32_t pixel_offset = 0;
    std::uint32_t header_size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative: rows top to bottom
    std::uint16_t bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t colours_used = 0;
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
    bool has_alpha_mask = false;
};

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::expected<Header, std::string> read_header(std::span<const std::uint8_t> b) {
    if (b.size() < 26) return std::unexpected("the BMP header is cut short");
    Header h;
    h.pixel_offset = u32(b, 10);
    h.header_size = u32(b, 14);
    if (h.header_size == 12) {
        h.width = u16(b, 18);
        h.height = u16(b, 20);
        h.bits = u16(b, 24);
    } else if (h.header_size >= 40 && b.size() >= 14 + std::size_t{40}) {
        h.width = static_cast<std::int32_t>(u32(b, 18));
        h.height = static_cast<std::int32_t>(u32(b, 22));
        h.bits = u16(b, 28);
        h.compression = u32(b, 30);
        h.colours_used = u32(b, 46);
        if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
            // The masks follow a plain info header, or are part of a longer one.
            if (b.size() < 54 + std::size_t{12}) return std::unexpected("the BMP bit fields are cut short");
            h.masks = {u32(b, 54), u32(b, 58), u32(b, 62), 0};
            const bool alpha_present = h.compression == kAlphaBitfields || h.header_size >= 56;
            if (alpha_present && b.size() >= 66 + std::size_t{4}) {
                h.masks[3] = u32(b, 66);
                h.has_alpha_mask = h.masks[3] != 0;
            }
        }
    } else {
        return std::unexpected("the BMP header is of an unknown kind");
    }
    if (h.width < 0) return std::unexpected("the BMP width is negative");
    return h;
}

struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    std::uint8_t of(std::uint32_t v) const {
        if (mask == 0) return 0;
        const std::uint32_t raw = (v & mask) >> shift;
        if (bits >= 8) return static_cast<std::uint8_t>(raw >> (bits - 8));
        const std::uint32_t max = (1u << bits) - 1;
        return static_cast<std::uint8_t>((raw * 255 + max / 2) / max);
    }
};

Channel channel(std::uint32_t mask) {
    Channel c{mask, 0, 0};
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask >> c.shift);
    return c;
}

}  // namespace

std::expected<ImageSize, std::string> bmp_size(std::span<const std::uint8_t> bytes) {
    auto h = read_header(bytes);
    if (!h) return std::unexpected(h.error());
    const std::int64_t rows = h->height < 0 ? -h->height : h->height;
    if (h->width > 0xFFFFFFFF || rows > 0xFFFFFFFF) return std::unexpected("the BMP size is out of range");
    return ImageSize{static_cast<std::uint32_t>(h->width), static_cast<std::uint32_t>(rows)};
}

std::expected<std::vector<std::uint8_t>, std::string> bmp_decode(std::span<const std::uint8_t> b, ImageSize size) {
    auto parsed = read_header(b);
    if (!parsed) return std::unexpected(parsed.error());
    const Header& h = *parsed;
    const std::size_t w = size.width, rows = size.height;
    const bool top_down = h.height < 0;
    if (h.pixel_offset >= b.size()) return std::unexpected("the BMP pixel data is missing");

    std::vector<std::array<std::uint8_t, 4>> palette;
    if (h.bits <= 8) {
        const std::size_t entry = h.header_size == 12 ? 3 : 4;
        std::size_t count = h.colours_used != 0 ? h.colours_used : std::size_t{1} << h.bits;
        count = std::min<std::size_t>(count, 256);
        const std::size_t start = 14 + std::size_t{h.header_size};
        for (std::size_t i = 0; i < count && start + (i + 1) * entry <= h.pixel_offset && start + (i + 1) * entry <= b.size(); ++i) {
            const std::size_t at = start + i * entry;
            palette.push_back({b[at + 2], b[at + 1], b[at], 255});
        }
        if (palette.empty()) return std::unexpected("the BMP palette is missing");
    }
    const auto colour = [&](std::size_t index) {
        return index < palette.size() ? palette[index] : std::array<std::uint8_t, 4>{0, 0, 0, 255};
    };

    std::vector<std::uint8_t> out(w * rows * 4, 0);
    const auto put = [&](std::size_t x, std::size_t file_row, std::array<std::uint8_t, 4> c) {
        if (x >= w || file_row >= rows) return;
        const std::size_t y = top_down ? file_row : rows - 1 - file_row;
        std::copy(c.begin(), c.end(), out.begin() + static_cast<std::ptrdiff_t>((y * w + x) * 4));
    };
    const std::span<const std::uint8_t> data = b.subspan(h.pixel_offset);

    if (h.compression == kRle8 || h.compression == kRle4) {
        if (top_down) return std::unexpected("a run-length BMP must store its rows bottom up");
        // Pixels a run skips stay transparent black, as other viewers show them.
        std::size_t x = 0, row = 0, i = 0;
        const bool four = h.compression == kRle4;
        while (i + 1 < data.size() && row < rows) {
            const std::uint8_t count = data[i], value = data[i + 1];
            i += 2;
            if (count > 0) {
                for (std::size_t k = 0; k < count; ++k)
                    put(x++, row, colour(four ? (k % 2 == 0 ? value >> 4 : value & 15) : value));
                continue;
            }
            if (value == 0) {
                x = 0;
                ++row;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                if (i + 1 >= data.size()) break;
                x += data[i];
                row += data[i + 1];
                i += 2;
            } else {
                const std::size_t n = value;
                const std::size_t stored = four ? (n + 1) / 2 : n;
                if (i + stored > data.size()) return std::unexpected("the BMP pixel data is cut short");
                for (std::size_t k = 0; k < n; ++k) {
                    const std::uint8_t byte = data[i + (four ? k / 2 : k)];
                    put(x++, row, colour(four ? (k % 2 == 0 ? byte >> 4 : byte & 15) : byte));
                }
                i += (stored + 1) & ~std::size_t{1};
            }
        }
        return out;
    }

    if (h.compression != kRgb && h.compression != kBitfields && h.compression != kAlphaBitfields)
        return std::unexpected("this kind of BMP compression is not supported");
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
        return std::unexpected("this BMP pixel depth is not supported");
    const std::size_t stride = ((w * h.bits + 31) / 32) * 4;
    if (stride != 0 && data.size() / stride < rows) return std::unexpected("the BMP pixel data is cut short");

    Channel red, green, blue, alpha;
    bool use_alpha = false;
    if (h.bits == 16 || h.bits == 32) {
        const bool fields = h.compression == kBitfields || h.compression == kAlphaBitfields;
        const std::array<std::uint32_t, 4> masks =
            fields ? h.masks
                   : (h.bits == 16 ? std::array<std::uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                                   : std::array<std::uint32_t, 4>{0x00FF0000, 0x0000FF00, 0x000000FF, 0});
        red = channel(masks[0]);
        green = channel(masks[1]);
        blue = channel(masks[2]);
        alpha = channel(masks[3]);
        use_alpha = fields && h.has_alpha_mask;
    }
    for (std::size_t row = 0; row < rows; ++row) {
        const std::uint8_t* line = data.data() + row * stride;
        for (std::size_t x = 0; x < w; ++x) {
            switch (h.bits) {
                case 1: put(x, row, colour((line[x / 8] >> (7 - x % 8)) & 1)); break;
                case 4: put(x, row, colour(x % 2 == 0 ? line[x / 2] >> 4 : line[x / 2] & 15)); break;
                case 8: put(x, row, colour(line[x])); break;
                case 24: put(x, row, {line[x * 3 + 2], line[x * 3 + 1], line[x * 3], 255}); break;
                case 16:
                case 32: {
                    const std::uint32_t v = h.bits == 16 ? std::uint32_t{line[x * 2]} | std::uint32_t{line[x * 2 + 1]} << 8
                                                         : std::uint32_t{line[x * 4]} | std::uint32_t{line[x * 4 + 1]} << 8 |
                                                               std::uint32_t{line[x * 4 + 2]} << 16 |
                                                               std::uint32_t{line[x * 4 + 3]} << 24;
                    put(x, row, {red.of(v), green.of(v), blue.of(v), use_alpha ? alpha.of(v) : std::uint8_t{255}});
                    break;
                }
                default: break;
            }
        }
    }
    return out;
}

}  // namespace plandrix::io::raster::detail
