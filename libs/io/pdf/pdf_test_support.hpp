#pragma once
// Checking written PDF files in tests with the command-line tools of qpdf
// and poppler: the bytes go to a temporary file, the tool's output comes back.

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "fonts/glyph_geometry.hpp"

namespace plandrix::io::pdf::testing {

inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Face 0 of a font file.
inline fonts::FaceHandle face_from(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return fonts::FaceHandle{std::make_shared<const fonts::FontData>(std::move(bytes)), 0};
}

// A face made of bytes that are no font.
inline fonts::FaceHandle junk_face() {
    return fonts::FaceHandle{std::make_shared<const fonts::FontData>(std::vector<std::uint8_t>(100, 1)), 0};
}

struct ToolRun {
    int status = -1;
    std::string output;
};

class PdfFile {
public:
    explicit PdfFile(const std::vector<std::uint8_t>& bytes) {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("plandrix-pdf-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".pdf");
        std::ofstream out(path_, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~PdfFile() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // Runs `tool` with its arguments, the file's path, then `after`.
    ToolRun run(const std::string& tool, const std::string& after = "") const {
        ToolRun r;
        const std::string command = tool + " '" + path_.string() + "' " + after + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return r;
        std::array<char, 4096> buf{};
        std::size_t n = 0;
        while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.output.append(buf.data(), n);
        const int status = ::pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

private:
    std::filesystem::path path_;
};

inline std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace plandrix::io::pdf::testing
