#include "mcp/bridge_backend.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "mcp/server.hpp"

namespace plandrix::mcp {

namespace {

constexpr std::uint64_t kReplyLimit = 268435456;

const std::array<std::string_view, 9> kResendable = {"ping",           "ui.render",        "ui.inspect",
                                                     "cmdline.state",  "ui.screenshot",    "drawing.inspect",
                                                     "engine.commands", "control.methods", "document.inspect"};

std::string_view port_text(std::string_view address) {
    const std::size_t colon = address.rfind(':');
    return colon == std::string_view::npos ? std::string_view{} : address.substr(colon + 1);
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::string host_text(std::string_view address) {
    std::string_view host = address.substr(0, address.rfind(':'));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return std::string(host);
}

bool is_loopback(const sockaddr* sa) {
    if (sa->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (sa->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) return in6->sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

// Connects with a time-out; the error text is the system's.
std::expected<int, std::string> connect_with_timeout(const addrinfo* ai, int timeout_ms) {
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        rc = ::poll(&p, 1, timeout_ms);
        if (rc == 0) {
            ::close(fd);
            return std::unexpected(std::string("connection timed out"));
        }
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (rc < 0 || err != 0) {
            const std::string text = std::strerror(rc < 0 ? errno : err);
            ::close(fd);
            return std::unexpected(text);
        }
    } else if (rc != 0) {
        const std::string text = std::strerror(errno);
        ::close(fd);
        return std::unexpected(text);
    }
    ::fcntl(fd, F_SETFL, flags);
    return fd;
}

}  // namespace

namespace control_token {

std::filesystem::path token_path(std::uint16_t port) {
    std::filesystem::path folder;
    if (const char* local = std::getenv("LOCALAPPDATA"); local != nullptr && *local != '\0') folder = local;
    return folder / fmt::format("plandrix-control-{}.token", port);
}

std::expected<std::string, std::string> read_token(std::uint16_t port) {
    std::ifstream in(token_path(port), std::ios::binary);
    if (!in) return std::unexpected(std::string("cannot read the control token file"));
    std::ostringstream text;
    text << in.rdbuf();
    std::string token = text.str();
    const auto first = token.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return std::unexpected(std::string("empty control token"));
    token = token.substr(first, token.find_last_not_of(" \t\r\n\v\f") - first + 1);
    return token;
}

}  // namespace control_token

BridgeBackend::BridgeBackend(std::string address, bool launch) : address_(std::move(address)), launch_(launch) {}

BridgeBackend::~BridgeBackend() { close_connection(); }

std::expected<std::unique_ptr<BridgeBackend>, std::string> BridgeBackend::connect(std::string address) {
    auto bridge = std::make_unique<BridgeBackend>(std::move(address), false);
    if (auto opened = bridge->open_connection(); !opened) return std::unexpected(opened.error());
    return bridge;
}

void BridgeBackend::close_connection() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
}

std::expected<void, std::string> BridgeBackend::open_connection() {
    close_connection();
    const std::string host = host_text(address_);
    const std::string port(port_text(address_));
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0)
        return std::unexpected(std::string(::gai_strerror(rc)));
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
    if (found == nullptr) return std::unexpected(fmt::format("cannot resolve {}", address_));
    // The token grants full control of the editor: it is never sent off this
    // machine, so every address that is not loopback is refused up front.
    for (const addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
        if (!is_loopback(ai->ai_addr))
            return std::unexpected(fmt::format(
                "refusing to connect to {}: the control port is reached only on this machine (127.0.0.1, ::1 or "
                "localhost)",
                address_));
    }
    std::string last_error = fmt::format("cannot resolve {}", address_);
    for (const addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
        auto fd = connect_with_timeout(ai, 800);
        if (!fd) {
            last_error = fd.error();
            continue;
        }
        int one = 1;
        ::setsockopt(*fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval tv{90, 0};
        ::setsockopt(*fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        fd_ = *fd;
        return {};
    }
    return std::unexpected(last_error);
}

void BridgeBackend::stamp_token(nlohmann::json& request) {
    if (!token_) {
        if (auto port = parse_port(port_text(address_))) {
            if (auto token = control_token::read_token(*port)) token_ = std::move(*token);
        }
    }
    if (request.is_object()) {
        request.erase("token");
        if (token_) request["token"] = *token_;
    }
}

std::expected<std::string, BridgeBackend::ExchangeError> BridgeBackend::exchange(const std::string& request) {
    if (fd_ < 0) {
        auto opened = open_connection();
        if (!opened) {
            const bool refused = opened.error() == std::strerror(ECONNREFUSED) || opened.error() == "connection timed out";
            if (launch_ && refused) {
                auto port = parse_port(port_text(address_));
                if (!port) return std::unexpected(ExchangeError{fmt::format("no port in {}", address_), false});
                return std::unexpected(ExchangeError{
                    fmt::format("Plandrix is not running; start it with `plandrix --control {}`", port_text(address_)),
                    false});
            }
            return std::unexpected(ExchangeError{
                fmt::format("Plandrix is not answering at {} ({}). Open Plandrix with its control port (`--control "
                            "PORT` or PLANDRIX_CONTROL_PORT), then try again",
                            address_, opened.error()),
                false});
        }
    }
    const std::string line = request + "\n";
    std::size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t n = ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string text = std::strerror(errno);
            close_connection();
            return std::unexpected(ExchangeError{text, true});
        }
        sent += static_cast<std::size_t>(n);
    }
    std::array<char, 8192> chunk{};
    for (;;) {
        if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
            std::string reply = buffer_.substr(0, end + 1);
            buffer_.erase(0, end + 1);
            return reply;
        }
        if (buffer_.size() > kReplyLimit) {
            close_connection();
            return std::unexpected(ExchangeError{
                fmt::format("reply from the control port is longer than {} bytes; is that Plandrix's control server?",
                            kReplyLimit),
                true});
        }
        const ssize_t n = ::recv(fd_, chunk.data(), chunk.size(), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string text = std::strerror(errno);
            close_connection();
            return std::unexpected(ExchangeError{text, true});
        }
        if (n == 0) {
            std::string reply = std::move(buffer_);
            close_connection();
            if (reply.empty()) return std::unexpected(ExchangeError{"connection closed", true});
            return reply;
        }
        buffer_.append(chunk.data(), static_cast<std::size_t>(n));
    }
}

std::expected<nlohmann::json, std::string> BridgeBackend::request(std::string_view method, nlohmann::json& request) {
    auto reply = exchange(server::compact(request));
    if (!reply) {
        token_.reset();
        close_connection();
        const bool resendable = std::find(kResendable.begin(), kResendable.end(), method) != kResendable.end();
        if (reply.error().may_have_sent && !resendable)
            return std::unexpected(fmt::format(
                "Plandrix at {}: {}; the reply was lost, so `{}` may or may not have been applied. Inspect the "
                "drawing first",
                address_, reply.error().text, method));
        stamp_token(request);
        reply = exchange(server::compact(request));
        if (!reply) {
            token_.reset();
            close_connection();
            return std::unexpected(fmt::format("Plandrix at {}: {}", address_, reply.error().text));
        }
    }
    try {
        return nlohmann::json::parse(*reply);
    } catch (const nlohmann::json::parse_error& e) {
        return std::unexpected(fmt::format("bad reply: {}", e.what()));
    }
}

std::expected<nlohmann::json, std::string> BridgeBackend::call(std::string_view method, nlohmann::json params) {
    const std::uint64_t id = next_id_++;
    nlohmann::json req = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    stamp_token(req);
    auto reply = request(method, req);
    if (!reply) return reply;
    const auto unauthorized = [](const nlohmann::json& r) {
        if (!r.is_object()) return false;
        auto e = r.find("error");
        return e != r.end() && e->is_string() && e->get_ref<const std::string&>().starts_with("unauthorized");
    };
    if (unauthorized(*reply) && reply->value("state", nlohmann::json()) == "not-run") {
        token_.reset();
        close_connection();
        stamp_token(req);
        reply = request(method, req);
        if (!reply) return reply;
    }
    if (!reply->is_object()) return std::unexpected(std::string("error"));
    if (auto ok = reply->find("ok"); ok != reply->end() && ok->is_boolean() && ok->get<bool>())
        return reply->value("result", nlohmann::json(nullptr));
    std::string message = "error";
    if (auto e = reply->find("error"); e != reply->end() && e->is_string()) message = e->get<std::string>();
    if (message.starts_with("unauthorized")) {
        token_.reset();
        close_connection();
    }
    const nlohmann::json state = reply->value("state", nlohmann::json());
    if (state == "may-have-run")
        return std::unexpected(
            fmt::format("{}: `{}` may or may not have been applied. Inspect the drawing first", message, method));
    if (state == "not-run")
        return std::unexpected(
            fmt::format("{}: Plandrix did not start `{}` and won't; it is safe to send again", message, method));
    return std::unexpected(message);
}

}  // namespace plandrix::mcp
