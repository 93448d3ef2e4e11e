#include "io/raster/load_image.hpp"

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

#include <fmt/format.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace plandrix::io::raster {

namespace {

IoError failure(std::string_view reason) { return IoError::message_of(fmt::format("image: {}", reason)); }

bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Formats other programs write that we recognise but do not decode; each
// gets its own refusal rather than the unknown-file one.
std::optional<std::string_view> other_format(std::span<const std::uint8_t> b) {
    const auto text = [&](std::size_t at, std::string_view s) {
        return b.size() >= at + s.size() && std::equal(s.begin(), s.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                                                       [](char c, std::uint8_t u) { return static_cast<std::uint8_t>(c) == u; });
    };
    if (text(0, "GIF87a") || text(0, "GIF89a")) return "GIF";
    if (text(0, "RIFF") && text(8, "WEBP")) return "WebP";
    if (starts_with(b, {0x00, 0x00, 0x01, 0x00})) return "ICO";
    if (text(0, "qoif")) return "QOI";
    if (text(0, "farbfeld")) return "farbfeld";
    if (text(0, "DDS ")) return "DDS";
    if (text(0, "#?RADIANCE")) return "HDR";
    if (starts_with(b, {0x76, 0x2F, 0x31, 0x01})) return "OpenEXR";
    if (text(4, "ftypavif")) return "AVIF";
    if (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7') return "PNM";
    return std::nullopt;
}

// The memory that decodes running at once may take together.
class DecodeBudget {
public:
    void acquire(std::uint64_t bytes) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return used_ == 0 || used_ + bytes <= kProcessDecodeBudget; });
        used_ += bytes;
    }
    void release(std::uint64_t bytes) {
        {
            std::lock_guard lock(mutex_);
            used_ -= bytes;
        }
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::uint64_t used_ = 0;
};

DecodeBudget& budget() {
    static DecodeBudget b;
    return b;
}

struct BudgetHold {
    std::uint64_t bytes;
    explicit BudgetHold(std::uint64_t n) : bytes(n) { budget().acquire(n); }
    ~BudgetHold() { budget().release(bytes); }
    BudgetHold(const BudgetHold&) = delete;
    BudgetHold& operator=(const BudgetHold&) = delete;
};

std::uint64_t saturating_limit(ImageSize size) {
    const std::uint64_t pixels = std::uint64_t{size.width} * size.height;
    if (pixels > (std::numeric_limits<std::uint64_t>::max() - kDecodeSlack) / 16) return std::numeric_limits<std::uint64_t>::max();
    return pixels * 16 + kDecodeSlack;
}

std::string limit_error(std::uint64_t wanted, std::uint64_t limit) {
    return fmt::format("the decoder needs {} bytes, more than the limit of {} bytes", wanted, limit);
}

// --- PNG ---------------------------------------------------------------------------

// Reads the header into `image`; on failure the image is freed.
std::optional<std::string> png_begin(png_image& image, std::span<const std::uint8_t> bytes) {
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    std::string message = image.message;
    png_image_free(&image);
    return message;
}

std::expected<ImageSize, std::string> png_size(std::span<const std::uint8_t> bytes) {
    png_image image;
    if (auto failed = png_begin(image, bytes)) return std::unexpected(*failed);
    const ImageSize size{image.width, image.height};
    png_image_free(&image);
    return size;
}

std::expected<std::vector<std::uint8_t>, std::string> png_decode(std::span<const std::uint8_t> bytes, ImageSize size,
                                                                 std::uint64_t limit) {
    png_image image;
    if (auto failed = png_begin(image, bytes)) return std::unexpected(*failed);
    if (image.width != size.width || image.height != size.height) {
        png_image_free(&image);
        return std::unexpected("the image size changed between two reads");
    }
    image.format = PNG_FORMAT_RGBA;
    const std::uint64_t wanted = PNG_IMAGE_SIZE(image);
    if (wanted > limit) {
        png_image_free(&image);
        return std::unexpected(limit_error(wanted, limit));
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(wanted));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        return std::unexpected(message);
    }
    return pixels;
}

// --- JPEG --------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX]{};
};

void jpeg_fail(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

void jpeg_quiet(j_common_ptr, int) {}

// Reads the header, then (when `pixels` is given) the whole image as RGBA.
// Only plain data lives in this frame, so the jump back from the library's
// error exit skips no destructor.
std::expected<ImageSize, std::string> jpeg_read(std::span<const std::uint8_t> bytes, std::uint8_t* pixels,
                                                std::uint64_t limit, ImageSize expected) {
    jpeg_decompress_struct info{};
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &jpeg_fail;
    error.manager.emit_message = &jpeg_quiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return std::unexpected(std::string(error.message));
    }
    jpeg_create_decompress(&info);
    if (pixels != nullptr) info.mem->max_memory_to_use = static_cast<long>(std::min<std::uint64_t>(limit, std::numeric_limits<long>::max()));
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const ImageSize size{info.image_width, info.image_height};
    if (pixels == nullptr) {
        jpeg_destroy_decompress(&info);
        return size;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (info.output_width != expected.width || info.output_height != expected.height) {
        jpeg_destroy_decompress(&info);
        return std::unexpected(std::string("the image size changed between two reads"));
    }
    const std::size_t stride = std::size_t{info.output_width} * 4;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + std::size_t{info.output_scanline} * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    if (cmyk) {
        // Files from print programs store CMYK inverted (the Adobe form).
        const bool inverted = info.saw_Adobe_marker;
        for (std::size_t i = 0; i < std::size_t{info.output_width} * info.output_height; ++i) {
            std::uint8_t* p = pixels + i * 4;
            int c = p[0], m = p[1], y = p[2], k = p[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            p[0] = static_cast<std::uint8_t>(c * k / 255);
            p[1] = static_cast<std::uint8_t>(m * k / 255);
            p[2] = static_cast<std::uint8_t>(y * k / 255);
            p[3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return size;
}

// --- TIFF --------------------------------------------------------------------------

struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    toff_t at = 0;
    std::string error;
};

tsize_t tiff_read(thandle_t h, tdata_t buffer, tsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    if (n <= 0 || f->at >= f->bytes.size()) return 0;
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), f->bytes.size() - f->at);
    std::memcpy(buffer, f->bytes.data() + f->at, take);
    f->at += take;
    return static_cast<tsize_t>(take);
}
tsize_t tiff_write(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR) base = f->at;
    else if (whence == SEEK_END) base = f->bytes.size();
    f->at = base + off;
    return f->at;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
int tiff_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiff_unmap(thandle_t, tdata_t, toff_t) {}

int tiff_error(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* f = static_cast<MemoryFile*>(user);
    if (f->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        f->error = text;
    }
    return 1;
}
int tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// One open TIFF over the bytes, with errors kept instead of printed.
class TiffReader {
public:
    TiffReader(std::span<const std::uint8_t> bytes, std::uint64_t limit) : file_{bytes, 0, {}} {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, &tiff_error, &file_);
        TIFFOpenOptionsSetWarningHandlerExtR(options, &tiff_warning, &file_);
        if (limit != 0) TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(std::min<std::uint64_t>(limit, std::numeric_limits<tmsize_t>::max())));
        tiff_ = TIFFClientOpenExt("image", "rm", &file_, &tiff_read, &tiff_write, &tiff_seek, &tiff_close, &tiff_size,
                                  &tiff_map, &tiff_unmap, options);
        TIFFOpenOptionsFree(options);
    }
    ~TiffReader() {
        if (tiff_) TIFFClose(tiff_);
    }
    TiffReader(const TiffReader&) = delete;
    TiffReader& operator=(const TiffReader&) = delete;
    TIFF* get() const { return tiff_; }
    std::string error(std::string_view fallback) const { return file_.error.empty() ? std::string(fallback) : file_.error; }

private:
    MemoryFile file_;
    TIFF* tiff_ = nullptr;
};

std::expected<ImageSize, std::string> tiff_size(std::span<const std::uint8_t> bytes) {
    TiffReader reader(bytes, 0);
    if (reader.get() == nullptr) return std::unexpected(reader.error("the TIFF file cannot be read"));
    std::uint32_t w = 0, h = 0;
    if (!TIFFGetField(reader.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(reader.get(), TIFFTAG_IMAGELENGTH, &h))
        return std::unexpected(reader.error("the TIFF file has no image size"));
    return ImageSize{w, h};
}

std::expected<std::vector<std::uint8_t>, std::string> tiff_decode(std::span<const std::uint8_t> bytes, ImageSize size,
                                                                  std::uint64_t limit) {
    TiffReader reader(bytes, limit);
    if (reader.get() == nullptr) return std::unexpected(reader.error("the TIFF file cannot be read"));
    std::uint32_t w = 0, h = 0;
    TIFFGetField(reader.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(reader.get(), TIFFTAG_IMAGELENGTH, &h);
    if (w != size.width || h != size.height) return std::unexpected("the image size changed between two reads");
    const std::uint64_t wanted = std::uint64_t{w} * h * 4;
    if (wanted > limit) return std::unexpected(limit_error(wanted, limit));
    std::vector<std::uint32_t> packed(std::size_t{w} * h);
    if (!TIFFReadRGBAImageOriented(reader.get(), w, h, packed.data(), ORIENTATION_TOPLEFT, 0))
        return std::unexpected(reader.error("the TIFF image cannot be decoded"));
    std::vector<std::uint8_t> pixels(packed.size() * 4);
    for (std::size_t i = 0; i < packed.size(); ++i) {
        pixels[i * 4] = static_cast<std::uint8_t>(TIFFGetR(packed[i]));
        pixels[i * 4 + 1] = static_cast<std::uint8_t>(TIFFGetG(packed[i]));
        pixels[i * 4 + 2] = static_cast<std::uint8_t>(TIFFGetB(packed[i]));
        pixels[i * 4 + 3] = static_cast<std::uint8_t>(TIFFGetA(packed[i]));
    }
    return pixels;
}

}  // namespace

std::expected<ImageFormat, IoError> open_image(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kMaxFileBytes) return std::unexpected(failure(fmt::format("the file is larger than {} MB", 256)));
    if (starts_with(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return ImageFormat::Png;
    if (starts_with(bytes, {0xFF, 0xD8, 0xFF})) return ImageFormat::Jpeg;
    if (starts_with(bytes, {'B', 'M'})) return ImageFormat::Bmp;
    if (starts_with(bytes, {'I', 'I', 42, 0}) || starts_with(bytes, {'M', 'M', 0, 42}) ||
        starts_with(bytes, {'I', 'I', 43, 0}) || starts_with(bytes, {'M', 'M', 0, 43}))
        return ImageFormat::Tiff;
    if (const auto other = other_format(bytes))
        return std::unexpected(failure(fmt::format("the {} image format is not supported", *other)));
    return std::unexpected(failure("not a PNG, JPEG, BMP or TIFF file"));
}

std::expected<ImageSize, IoError> image_size(std::span<const std::uint8_t> bytes) {
    auto format = open_image(bytes);
    if (!format) return std::unexpected(format.error());
    std::expected<ImageSize, std::string> size;
    switch (*format) {
        case ImageFormat::Png: size = png_size(bytes); break;
        case ImageFormat::Jpeg: size = jpeg_read(bytes, nullptr, 0, {}); break;
        case ImageFormat::Bmp: size = detail::bmp_size(bytes); break;
        case ImageFormat::Tiff: size = tiff_size(bytes); break;
    }
    if (!size) return std::unexpected(failure(size.error()));
    if (size->width == 0 || size->height == 0) return std::unexpected(failure("the image is empty"));
    if (std::uint64_t{size->width} * size->height > kMaxPixels)
        return std::unexpected(failure(fmt::format("{} x {} pixels is more than {} megapixels", size->width,
                                                   size->height, 128)));
    return *size;
}

std::expected<RasterImage, IoError> load_image(std::span<const std::uint8_t> bytes) {
    auto size = image_size(bytes);
    if (!size) return std::unexpected(size.error());
    auto format = open_image(bytes);
    if (!format) return std::unexpected(format.error());
    const std::uint64_t limit = saturating_limit(*size);
    BudgetHold hold(limit);
    const std::size_t expected_bytes = std::size_t{size->width} * size->height * 4;
    std::expected<std::vector<std::uint8_t>, std::string> pixels;
    switch (*format) {
        case ImageFormat::Png: pixels = png_decode(bytes, *size, limit); break;
        case ImageFormat::Jpeg: {
            std::vector<std::uint8_t> buffer(expected_bytes);
            auto read = jpeg_read(bytes, buffer.data(), limit, *size);
            if (!read) pixels = std::unexpected(read.error());
            else pixels = std::move(buffer);
            break;
        }
        case ImageFormat::Bmp: pixels = detail::bmp_decode(bytes, *size); break;
        case ImageFormat::Tiff: pixels = tiff_decode(bytes, *size, limit); break;
    }
    if (!pixels) return std::unexpected(failure(pixels.error()));
    if (pixels->size() != expected_bytes || expected_bytes == 0) return std::unexpected(failure("the image is empty"));
    RasterImage image{std::move(*pixels), size->width, size->height, true};
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 255) {
            image.opaque = false;
            break;
        }
    }
    return image;
}

}  // namespace plandrix::io::raster
