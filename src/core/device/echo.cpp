/*
 * Sends one ICMP echo request to an IPv4 address by whatever means the system offers, chosen once
 * by Make_System_Echo. SocketEcho builds the request and its checksum and sends it on an ICMP
 * socket run by a fresh asio io_context. A receive loop then races a timer until a matching reply
 * arrives or the timeout ends the wait. PingProgramEcho instead spawns the ping program with its
 * output discarded and maps its exit status to an outcome. NoEcho stands in when no means exists.
 */
#include "device/echo.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Passed to posix_spawn so that the ping program inherits this process's environment.
extern char** environ;

namespace core::device {

namespace {

constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kEchoReply = 0;

// A one's-complement sum of big-endian 16-bit words, with an odd last byte padded by a zero low
// byte. Carries are folded back in and the result is inverted. For 08 00 00 00, the sum is 0x0800
// and the result is 0xF7FF. The checksum bytes must be zero while this runs.
std::uint16_t checksum(const std::vector<std::uint8_t>& data) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    }
    if (data.size() % 2 != 0) {
        sum += static_cast<std::uint32_t>(data.back() << 8);
    }
    while (sum >> 16) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

std::vector<std::uint8_t> echo_request(std::uint16_t id, std::uint16_t sequence) {
    std::vector<std::uint8_t> packet = {kEchoRequest,
                                        0,
                                        0,
                                        0,
                                        static_cast<std::uint8_t>(id >> 8),
                                        static_cast<std::uint8_t>(id),
                                        static_cast<std::uint8_t>(sequence >> 8),
                                        static_cast<std::uint8_t>(sequence)};
    // Adds 32 payload bytes cycling through 'a' to 'w' (i % 23), making a 40-byte message;
    // is_our_reply requires data after the 8-byte header.
    for (int i = 0; i < 32; ++i) {
        packet.push_back(static_cast<std::uint8_t>('a' + i % 23));
    }
    const std::uint16_t sum = checksum(packet);
    // Stored big-endian, the same byte order the sum used.
    packet[2] = static_cast<std::uint8_t>(sum >> 8);
    packet[3] = static_cast<std::uint8_t>(sum);
    return packet;
}

// An echo over an ICMP socket: datagram sockets hand over the ICMP message alone (the kernel
// owns the identifier), raw sockets the IPv4 header before it.
class SocketEcho final : public EchoClient {
public:
    SocketEcho(int type, bool raw) : type_(type), raw_(raw) {}

    EchoOutcome Echo(const std::string& ipv4, std::chrono::milliseconds timeout) override {
        asio::error_code ec;
        const auto address = asio::ip::make_address_v4(ipv4, ec);
        if (ec) {
            return EchoOutcome::Error;
        }
        asio::io_context io;
        // The descriptor is opened with ::socket so that type_ can choose datagram or raw. Once
        // assign succeeds, the asio socket owns the descriptor and closes it.
        const auto protocol = asio::generic::datagram_protocol(AF_INET, IPPROTO_ICMP);
        asio::basic_datagram_socket<asio::generic::datagram_protocol> socket(io);
        // Raw sockets share the generic datagram interface; only the type differs.
        const int fd = ::socket(AF_INET, type_, IPPROTO_ICMP);
        if (fd < 0) {
            return EchoOutcome::NoMeans;
        }
        socket.assign(protocol, fd, ec);
        if (ec) {
            ::close(fd);
            return EchoOutcome::NoMeans;
        }
        // Sequence numbers rise per client and wrap from 65535 to 0; the atomic keeps the
        // increment whole if Echo runs on several threads.
        const std::uint16_t sequence = ++sequence_;
        // The process id is cut to 16 bits. Only raw sockets check it, because datagram sockets
        // replace the identifier.
        const std::uint16_t id = static_cast<std::uint16_t>(::getpid());
        const auto packet = echo_request(id, sequence);
        // A UDP endpoint with port 0 supplies the IPv4 socket address, which is copied into the
        // generic endpoint.
        const asio::ip::udp::endpoint target(address, 0);
        const asio::generic::datagram_protocol::endpoint endpoint(target.data(), target.size());
        socket.send_to(asio::buffer(packet), endpoint, 0, ec);
        if (ec) {
            return EchoOutcome::Error;
        }

        EchoOutcome outcome = EchoOutcome::Timeout;
        std::array<std::uint8_t, 1500> buffer{};
        asio::generic::datagram_protocol::endpoint from;
        asio::steady_timer timer(io, timeout);
        std::function<void()> receive;
        // Each datagram that is not our reply re-arms the receive, so unrelated packets are
        // skipped until ours arrives or the timeout ends the wait. Any error, including
        // cancellation by the timer, ends the chain.
        receive = [&] {
            socket.async_receive_from(asio::buffer(buffer), from,
                                      [&](const asio::error_code& error, std::size_t n) {
                                          if (error) {
                                              return;
                                          }
                                          if (is_our_reply(buffer, n, address, id, sequence)) {
                                              // Cancelling the timer leaves no pending work, so
                                              // io.run returns with Reply.
                                              outcome = EchoOutcome::Reply;
                                              timer.cancel();
                                              return;
                                          }
                                          receive();
                                      });
        };
        receive();
        timer.async_wait([&](const asio::error_code& error) {
            // On expiry the socket is cancelled, the pending receive fails, and outcome stays
            // Timeout. A cancelled timer reports an error and does nothing.
            if (!error) {
                socket.cancel();
            }
        });
        // Runs every handler on this thread. The handlers capture locals by reference, and these
        // stay alive because run returns before Echo does.
        io.run();
        return outcome;
    }

private:
    bool is_our_reply(const std::array<std::uint8_t, 1500>& b, std::size_t n,
                      const asio::ip::address_v4& address, std::uint16_t id,
                      std::uint16_t sequence) const {
        std::size_t at = 0;
        // Raw sockets deliver the IPv4 header first: it needs at least 20 bytes, holds the source
        // address in bytes 12..15, and gives its length in 32-bit words in the low nibble of byte
        // 0, so 0x45 means 20 bytes.
        if (raw_) {
            if (n < 20) {
                return false;
            }
            const std::uint32_t source =
                static_cast<std::uint32_t>(b[12]) << 24 | b[13] << 16 | b[14] << 8 | b[15];
            if (source != address.to_uint()) {
                return false;
            }
            at = static_cast<std::size_t>(b[0] & 0x0F) * 4;
        }
        // Requires the full 8-byte ICMP header and type 0; the code and checksum are not checked.
        if (n < at + 8 || b[at] != kEchoReply) {
            return false;
        }
        // Datagram sockets own the identifier; a raw socket sees every echo reply of the host.
        const std::uint16_t their_id = static_cast<std::uint16_t>(b[at + 4] << 8 | b[at + 5]);
        const std::uint16_t seq = static_cast<std::uint16_t>(b[at + 6] << 8 | b[at + 7]);
        // n > at + 8 requires at least one data byte after the header.
        return seq == sequence && (!raw_ || their_id == id) && n > at + 8;
    }

    int type_;
    bool raw_;
    std::atomic<std::uint16_t> sequence_{0};
};

// The system's ping program, for systems that offer no ICMP socket to this user.
class PingProgramEcho final : public EchoClient {
public:
    explicit PingProgramEcho(std::string program) : program_(std::move(program)) {}

    EchoOutcome Echo(const std::string& ipv4, std::chrono::milliseconds timeout) override {
        asio::error_code ec;
        // Checked first, so that nothing but an IPv4 address reaches the command line.
        asio::ip::make_address_v4(ipv4, ec);
        if (ec) {
            return EchoOutcome::Error;
        }
        std::vector<std::string> args = Ping_Arguments(program_, ipv4, timeout);
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // stdout and stderr are opened on /dev/null in the child, so ping prints nothing.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        // posix_spawn does no path search, so program_ must be a full path, as ping_program gives.
        const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (started != 0) {
            return EchoOutcome::NoMeans;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status)) {
            return EchoOutcome::Error;
        }
        // Exit 0 is taken as a reply and 1 as no reply in time. Any other exit, or death by a
        // signal, counts as an error.
        switch (WEXITSTATUS(status)) {
            case 0:
                return EchoOutcome::Reply;
            case 1:
                return EchoOutcome::Timeout;
            default:
                return EchoOutcome::Error;
        }
    }

private:
    std::string program_;
};

// Probes by opening a socket and closing it at once; Make_System_Echo decides once, at creation,
// not on each Echo.
bool can_open(int type) {
    const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

std::optional<std::string> ping_program() {
    for (const char* path : {"/usr/bin/ping", "/bin/ping", "/usr/sbin/ping", "/sbin/ping"}) {
        if (::access(path, X_OK) == 0) {
            return std::string(path);
        }
    }
    return std::nullopt;
}

class NoEcho final : public EchoClient {
public:
    EchoOutcome Echo(const std::string&, std::chrono::milliseconds) override {
        return EchoOutcome::NoMeans;
    }
};

}  // namespace

std::vector<std::string> Ping_Arguments(const std::string& program, const std::string& ipv4,
                                        std::chrono::milliseconds timeout) {
    // Ceiling division to whole seconds with a minimum of 1: 1500 ms gives 2, 1000 ms gives 1, and
    // 0 ms gives 1.
    const auto seconds =
        std::max<std::chrono::milliseconds::rep>(1, (timeout.count() + 999) / 1000);
    // -n skips name lookup, -q quiets the output, -c 1 sends a single request, and -W sets the
    // reply wait.
    return {program, "-n", "-q", "-c", "1", "-W", std::to_string(seconds), ipv4};
}

// The last branch returns NoEcho, so a caller never receives a null client.
std::unique_ptr<EchoClient> Make_System_Echo() {
    if (can_open(SOCK_DGRAM)) {
        return std::make_unique<SocketEcho>(SOCK_DGRAM, false);
    }
    if (can_open(SOCK_RAW)) {
        return std::make_unique<SocketEcho>(SOCK_RAW, true);
    }
    if (auto program = ping_program()) {
        return std::make_unique<PingProgramEcho>(*program);
    }
    return std::make_unique<NoEcho>();
}

}  // namespace core::device
