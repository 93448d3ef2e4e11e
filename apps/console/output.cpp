#include "output.hpp"

#include <cerrno>
#include <cstring>

namespace plandrix::console {

void Output::write_out(std::string_view text) {
    if (stdout_closed_) return;
    errno = 0;
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out_) {
        const int code = errno;
        stdout_failed(code != 0 ? std::strerror(code) : "write failed", code == EPIPE);
    }
}

void Output::line(std::string_view text) {
    std::string with_end(text);
    with_end += '\n';
    write_out(with_end);
}

void Output::json(const nlohmann::json& value, bool compact) {
    line(value.dump(compact ? -1 : 2, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Output::note(std::string_view text) {
    err_ << text << '\n';
    err_.flush();
    err_.clear();
}

void Output::stdout_failed(std::string_view error, bool broken_pipe) {
    const bool was_closed = stdout_closed_;
    stdout_closed_ = true;
    if (was_closed || broken_pipe) return;
    err_ << "plandrix-cli: can't write to stdout: " << error << '\n';
    err_.flush();
    err_.clear();
    failed_ = true;
}

void Output::flush() {
    if (stdout_closed_) return;
    errno = 0;
    out_.flush();
    if (!out_) {
        const int code = errno;
        stdout_failed(code != 0 ? std::strerror(code) : "flush failed", code == EPIPE);
    }
}

}  // namespace plandrix::console
