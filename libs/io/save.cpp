#include "io/save.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "dxf/codepage.hpp"
#include "dxf/writer.hpp"
#include "io/dxf_write/document_writer.hpp"
#include "io/dxf_write/dwg_save.hpp"
#include "io/dxf_write/header.hpp"
#include "io/dxf_write/stream_writer.hpp"

namespace plandrix::io {

namespace {

std::string errno_text(int err) { return std::strerror(err); }

IoError write_failure(const std::filesystem::path& target, const std::string& why) {
    return IoError::message_of("cannot write " + target.string() + ": " + why +
                               "; the file was left as it was");
}

// Writes all bytes to an open descriptor.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

dxf::DxfVersion save_version(const doc::Document& document, std::optional<dxf::DxfVersion> chosen) {
    if (chosen && *chosen != dxf::DxfVersion::Unknown) return *chosen;
    if (const doc::HeaderValue* v = document.header.get("ACADVER"))
        if (const auto* t = std::get_if<doc::HeaderValue::Text>(&v->value)) {
            const dxf::DxfVersion from = dxf::version_from_acadver(t->value);
            if (from != dxf::DxfVersion::Unknown) return from;
        }
    return dxf::DxfVersion::AC1032;
}

std::expected<std::string, IoError> dxf_bytes(const doc::Document& document,
                                              const DxfSaveOptions& options) {
    const dxf::DxfVersion version = save_version(document, options.version);
    const bool legacy = version < dxf::DxfVersion::AC1021;
    dxf_write::ByteForm form;
    form.binary = options.binary;
    if (legacy) {
        form.encoding = dxf::codepage::for_name(dxf_write::drawing_codepage(document, version));
        form.codepage_text = !options.binary;
    }
    auto bytes = dxf_write::write_document_bytes(document, version, version,
                                                 version == dxf::DxfVersion::AC1015, form);
    if (!bytes) return std::unexpected(IoError::message_of(bytes.error()));
    return std::move(*bytes);
}

std::expected<void, IoError> write_file_atomically(const std::filesystem::path& target,
                                                   std::string_view bytes) {
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return std::unexpected(write_failure(target, errno_text(errno)));
    const std::string temp = pattern;
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return std::unexpected(write_failure(target, errno_text(err)));
    };
    // Keep the permissions of the file being replaced; a new file gets the
    // usual ones for documents.
    struct stat old {};
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) return fail(errno);
    if (!write_all(fd, bytes)) return fail(errno);
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return std::unexpected(write_failure(target, errno_text(err)));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return std::unexpected(write_failure(target, errno_text(err)));
    }
    return {};
}

std::expected<void, IoError> save_dxf(const doc::Document& document,
                                      const std::filesystem::path& target,
                                      const DxfSaveOptions& options) {
    auto bytes = dxf_bytes(document, options);
    if (!bytes) return std::unexpected(bytes.error());
    return write_file_atomically(target, *bytes);
}

std::expected<void, IoError> save_dwg(const doc::Document& document,
                                      const std::filesystem::path& target,
                                      dxf::DxfVersion release) {
    auto bytes = dxf_write::write_dwg(document, release);
    if (!bytes) return std::unexpected(IoError::message_of(bytes.error()));
    return write_file_atomically(
        target, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace plandrix::io
