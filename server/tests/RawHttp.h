#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace peregra::test {

// A plain socket to the server on a loopback port, from a chosen loopback address (the whole of
// 127.0.0.0/8 is this machine, so each address is another client to the server), for what the
// app's client never sends: silence, slow drips, oversized heads.
class RawConnection {
public:
    using Clock = std::chrono::steady_clock;

    struct Answer {
        int status = 0;  // 0: none came
        std::string head;
        std::string body;
    };

    // `receiveBuffer`, when given, shrinks the socket's receive buffer: a client that takes its
    // answers slowly.
    RawConnection(int port, const std::string& from = "127.0.0.1", int receiveBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        connected_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                     ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    int descriptor() const { return fd_; }

    // False once the server has closed its side (or the send fails otherwise).
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Reads one answer: its head and a body of its Content-Length. Status 0 when none came
    // whole within `timeout` or the connection ended first.
    Answer readAnswer(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = Clock::now() + timeout;
        Answer answer;
        for (;;) {
            const auto headEnd = pending_.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                const auto head = pending_.substr(0, headEnd + 4);
                const auto length = contentLength(head);
                if (pending_.size() >= head.size() + length) {
                    answer.head = head;
                    answer.body = pending_.substr(head.size(), length);
                    pending_.erase(0, head.size() + length);
                    answer.status = head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
                    // Interim answers (100 Continue) are read past.
                    if (answer.status >= 100 && answer.status < 200) continue;
                    return answer;
                }
            }
            if (!readSome(deadline)) return Answer{};
        }
    }

    // Whether the server closes the connection within `timeout`; what it sends is dropped.
    bool closedWithin(std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (readSome(deadline)) pending_.clear();
        return closed_;
    }

private:
    static std::size_t contentLength(const std::string& head) {
        for (std::size_t at = 0; (at = head.find("\r\n", at)) != std::string::npos; at += 2) {
            constexpr std::string_view name = "content-length:";
            if (head.size() - at - 2 < name.size()) break;
            bool same = true;
            for (std::size_t i = 0; i < name.size() && same; ++i) {
                same = std::tolower(static_cast<unsigned char>(head[at + 2 + i])) == name[i];
            }
            if (same) return std::strtoull(head.c_str() + at + 2 + name.size(), nullptr, 10);
        }
        return 0;
    }

    // False when the deadline passed or the connection ended.
    bool readSome(Clock::time_point deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || closed_) return false;
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left)) <= 0) return false;
        char chunk[16384];
        const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        pending_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    std::string pending_;
};

// A request's bytes: method, path, optional body (sent with its Content-Length as JSON).
inline std::string rawRequest(const std::string& method, const std::string& path,
                              const std::string& body = {}, const std::string& extraHeaders = {}) {
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders;
    if (!body.empty() || method == "POST") {
        request +=
            "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return request + "\r\n" + body;
}

}  // namespace peregra::test
