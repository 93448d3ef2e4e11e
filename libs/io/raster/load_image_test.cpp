#include "io/raster/load_image.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

namespace plandrix::io::raster {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes png_of(std::uint32_t w, std::uint32_t h, const Bytes& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// Only the signature and a header chunk: enough to be measured.
Bytes png_header_only(std::uint32_t w, std::uint32_t h) {
    Bytes out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
    for (std::uint8_t b : {8, 6, 0, 0, 0}) out.push_back(b);
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, out.data() + 12, 17));
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(crc >> s));
    // An empty data chunk ends the header part that is read for the size.
    const std::uint8_t idat[] = {'I', 'D', 'A', 'T'};
    const std::uint32_t idat_crc = static_cast<std::uint32_t>(crc32(0, idat, 4));
    out.insert(out.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T'});
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(idat_crc >> s));
    return out;
}

Bytes jpeg_of(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    Bytes row(w * 3);
    for (std::uint32_t x = 0; x < w; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
    while (info.next_scanline < h) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes tiff_of(std::uint32_t w, std::uint32_t h, const Bytes& rgb) {
    const std::string path = (std::filesystem::temp_directory_path() / ("plandrix-raster-" + std::to_string(::getpid()) + ".tif")).string();
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    for (std::uint32_t y = 0; y < h; ++y) TIFFWriteScanline(t, const_cast<std::uint8_t*>(rgb.data() + y * w * 3), y, 0);
    TIFFClose(t);
    std::ifstream in(path, std::ios::binary);
    Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return out;
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(Bytes& b, std::size_t at, std::uint16_t v) { b[at] = v & 0xFF, b[at + 1] = static_cast<std::uint8_t>(v >> 8); }

// A bitmap with an info header (40 bytes, or 56 with bit fields and an
// alpha mask), the palette and then the pixel rows as given.
Bytes bmp_of(std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t compression, const Bytes& palette,
             const Bytes& rows, std::array<std::uint32_t, 4> masks = {}) {
    const std::uint32_t header = compression == 3 ? 56 : 40;
    const std::uint32_t offset = 14 + header + static_cast<std::uint32_t>(palette.size());
    Bytes b(offset);
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, offset + static_cast<std::uint32_t>(rows.size()));
    put32(b, 10, offset);
    put32(b, 14, header);
    put32(b, 18, static_cast<std::uint32_t>(w));
    put32(b, 22, static_cast<std::uint32_t>(h));
    put16(b, 26, 1);
    put16(b, 28, bits);
    put32(b, 30, compression);
    put32(b, 46, static_cast<std::uint32_t>(palette.size() / 4));
    if (compression == 3)
        for (int i = 0; i < 4; ++i) put32(b, 54 + 4 * i, masks[i]);
    std::copy(palette.begin(), palette.end(), b.begin() + 14 + header);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

Bytes pixel(const RasterImage& image, std::uint32_t x, std::uint32_t y) {
    const auto at = image.pixels.begin() + (y * image.width + x) * 4;
    return Bytes(at, at + 4);
}

TEST(RasterLoader, DecodesEachFormatToTopDownRgba) {
    const Bytes rgba{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
    auto png = load_image(png_of(2, 2, rgba));
    ASSERT_TRUE(png) << png.error().message();
    EXPECT_EQ(png->pixels, rgba);
    EXPECT_TRUE(png->opaque);
    Bytes faint = rgba;
    faint[15] = 254;
    EXPECT_FALSE(load_image(png_of(2, 2, faint))->opaque);

    // A JPEG is read as a JPEG whatever its file was called.
    auto jpeg = load_image(jpeg_of(16, 8, 200, 40, 40));
    ASSERT_TRUE(jpeg) << jpeg.error().message();
    EXPECT_EQ(jpeg->width, 16u);
    EXPECT_EQ(jpeg->height, 8u);
    const Bytes c = pixel(*jpeg, 5, 5);
    EXPECT_NEAR(c[0], 200, 6);
    EXPECT_NEAR(c[1], 40, 6);
    EXPECT_EQ(c[3], 255);

    auto tiff = load_image(tiff_of(3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    ASSERT_TRUE(tiff) << tiff.error().message();
    EXPECT_EQ(pixel(*tiff, 0, 0), (Bytes{1, 2, 3, 255}));
    EXPECT_EQ(pixel(*tiff, 2, 1), (Bytes{17, 18, 19, 255}));
}

TEST(RasterLoader, BitmapForms) {
    // 24 bits, rows stored bottom up and padded to four bytes.
    auto rgb = load_image(bmp_of(1, 2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}));
    ASSERT_TRUE(rgb) << rgb.error().message();
    EXPECT_EQ(pixel(*rgb, 0, 0), (Bytes{6, 5, 4, 255}));
    EXPECT_EQ(pixel(*rgb, 0, 1), (Bytes{3, 2, 1, 255}));
    // A palette of two with a negative height (top down), one bit a pixel.
    auto mono = load_image(bmp_of(3, -1, 1, 0, {0, 0, 0, 0, 255, 255, 255, 0}, {0b10100000, 0, 0, 0}));
    ASSERT_TRUE(mono) << mono.error().message();
    EXPECT_EQ(pixel(*mono, 0, 0), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(pixel(*mono, 1, 0), (Bytes{0, 0, 0, 255}));
    // 32 bits with bit fields and an alpha mask.
    auto alpha = load_image(bmp_of(1, 1, 32, 3, {}, {0x33, 0x22, 0x11, 0x80},
                                   {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}));
    ASSERT_TRUE(alpha) << alpha.error().message();
    EXPECT_EQ(pixel(*alpha, 0, 0), (Bytes{0x11, 0x22, 0x33, 0x80}));
    EXPECT_FALSE(alpha->opaque);
    // Run-length, 8 bits: three pixels of colour 1, then end of bitmap.
    auto rle = load_image(bmp_of(3, 1, 8, 1, {0, 0, 0, 0, 0, 0, 255, 0}, {3, 1, 0, 1}));
    ASSERT_TRUE(rle) << rle.error().message();
    EXPECT_EQ(pixel(*rle, 2, 0), (Bytes{255, 0, 0, 255}));
}

TEST(RasterLoader, RefusalsAndLimits) {
    const auto message = [](const Bytes& b) {
        auto r = load_image(b);
        return r ? std::string("loaded") : r.error().message();
    };
    EXPECT_EQ(message({}), "image: not a PNG, JPEG, BMP or TIFF file");
    EXPECT_EQ(message({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}), "image: the GIF image format is not supported");
    EXPECT_EQ(message(bmp_of(0, 4, 24, 0, {}, {})), "image: the image is empty");
    EXPECT_EQ(message(png_header_only(16001, 8000)), "image: 16001 x 8000 pixels is more than 128 megapixels");
    auto at_limit = image_size(png_header_only(16000, 8000));
    ASSERT_TRUE(at_limit) << at_limit.error().message();
    EXPECT_EQ(at_limit->width, 16000u);
    // A cut file fails with the decoder's own words after the prefix.
    Bytes cut = png_of(2, 2, Bytes(16, 200));
    cut.resize(cut.size() - 20);
    EXPECT_TRUE(message(cut).starts_with("image: ")) << message(cut);
    EXPECT_NE(message(cut), "loaded");
    Bytes cut_jpeg = jpeg_of(16, 16, 1, 2, 3);
    cut_jpeg.resize(40);
    EXPECT_TRUE(message(cut_jpeg).starts_with("image: "));
    EXPECT_TRUE(message(bmp_of(4, 4, 24, 0, {}, {1, 2, 3})).starts_with("image: the BMP pixel data is cut short"));
}

}  // namespace
}  // namespace plandrix::io::raster
