#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace core::device {

enum class EchoOutcome {
    Reply,    // an echo reply with data came back
    Timeout,  // the request went out, no reply in time
    Error,    // the request could not be sent (bad address, network unreachable)
    NoMeans,  // this computer offers no way to send an echo
};

// Sends one ICMP echo request to an IPv4 address and waits for its reply.
class EchoClient {
public:
    virtual ~EchoClient() = default;
    virtual EchoOutcome Echo(const std::string& ipv4, std::chrono::milliseconds timeout) = 0;
};

// The command line of the system's ping program for one request. Its reply wait takes whole
// seconds only (a fraction is refused by some versions), so the wait is rounded up, at least 1.
std::vector<std::string> Ping_Arguments(const std::string& program, const std::string& ipv4,
                                        std::chrono::milliseconds timeout);

// The system's echo: an unprivileged ICMP socket where the system allows one, otherwise a
// raw socket, otherwise the system's ping program.
std::unique_ptr<EchoClient> Make_System_Echo();

}  // namespace core::device
