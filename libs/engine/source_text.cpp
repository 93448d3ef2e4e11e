#include "engine/source_text.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include <fmt/format.h>

#include "doc/text.hpp"

namespace plandrix::engine {

namespace {

constexpr int kLimitMegabytes = 8;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string system_error_text(int error) { return std::generic_category().message(error); }

// At most `limit` + 1 bytes of the file, so that an oversized file is
// refused without being read whole.
std::expected<std::string, std::string> read_file_bytes(const std::string& path, std::size_t limit) {
    // The system would open the path cut at its first NUL byte, which is
    // not the file the caller named.
    if (path.find('\0') != std::string::npos)
        return std::unexpected(fmt::format("{}: {}", path, system_error_text(EINVAL)));
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::unexpected(fmt::format("{}: {}", path, system_error_text(errno)));
    std::string bytes;
    char buffer[65536];
    while (bytes.size() <= limit) {
        std::size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
        std::size_t got = std::fread(buffer, 1, want, file.get());
        bytes.append(buffer, got);
        if (got < want) {
            if (std::ferror(file.get())) {
                int error = errno != 0 ? errno : EIO;
                return std::unexpected(fmt::format("{}: {}", path, system_error_text(error)));
            }
            break;
        }
    }
    return bytes;
}

}  // namespace

std::expected<std::optional<SourceText>, CommandError> read_source_text(std::string_view command,
                                                                       const nlohmann::json& params,
                                                                       std::string_view path_key,
                                                                       std::string_view text_key) {
    auto refuse = [&](std::string message) {
        return std::unexpected(CommandError::invalid_params(std::string(command), std::move(message)));
    };
    if (!params.is_object()) return std::optional<SourceText>{};
    if (auto it = params.find(text_key); it != params.end() && it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        if (text.size() > kMaxSourceTextBytes)
            return refuse(fmt::format("`{}` is larger than {} MB", text_key, kLimitMegabytes));
        return SourceText{text, "the given text"};
    }
    auto it = params.find(path_key);
    if (it == params.end() || it->is_null()) return std::optional<SourceText>{};
    if (!it->is_string()) return refuse(fmt::format("`{}` must be a file path", path_key));
    const auto& path = it->get_ref<const std::string&>();
    auto bytes = read_file_bytes(path, kMaxSourceTextBytes);
    if (!bytes) return refuse(std::move(bytes.error()));
    if (bytes->size() > kMaxSourceTextBytes)
        return refuse(fmt::format("{}: larger than {} MB", path, kLimitMegabytes));
    return SourceText{doc::text::to_valid_utf8(*bytes), path};
}

}  // namespace plandrix::engine
