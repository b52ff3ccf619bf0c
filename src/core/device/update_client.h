#pragma once

// The updater's side of the block protocol: carries out the operations of an update job
// against a boot loader through any datagram transport (UDP in Ethernet_Update, an
// in-process device in tests).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/update_job.h"
#include "device/update_protocol.h"

namespace core::device {

struct Endpoint {
    Ipv4 ip{};
    std::uint16_t port = 0;

    bool operator==(const Endpoint&) const = default;
};

class Datagram_Transport {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~Datagram_Transport() = default;
    // Sends one datagram; a failure counts as a lost datagram.
    virtual void Send(const Endpoint& to, std::span<const std::uint8_t> datagram) = 0;
    // The next datagram from `from` arriving before `deadline`, or nothing.
    virtual std::optional<std::vector<std::uint8_t>> Receive(const Endpoint& from,
                                                             Clock::time_point deadline) = 0;
};

struct Retry_Policy {
    std::chrono::milliseconds timeout{300};  // per attempt
    int attempts = 5;
};

struct Update_Result {
    bool ok = false;
    bool transfer_started = false;  // false: refused before any packet (files, values)
    std::string message;
    std::uint64_t bytes = 0;  // bytes of the operations' files written into the device
};

// Progress lines for the user, one call per line.
using Progress_Sink = std::function<void(std::string_view line)>;

// Where a transfer stands, for a progress display: the file being written or read back, and
// the bytes moved so far out of all the job's blocks (writes and read-backs together).
struct Transfer_Progress {
    std::string file;  // the file name, without its folder
    bool read_back = false;
    std::uint64_t bytes = 0;
    std::uint64_t total = 0;
};
using Transfer_Observer = std::function<void(const Transfer_Progress&)>;

// Reads every file of `job`, then carries out its operations in order (see PROTOCOL.md).
// `observer`, when given, hears of every block.
Update_Result Run_Update(const Update_Job& job, Datagram_Transport& transport,
                         const Progress_Sink& progress, Retry_Policy policy = {},
                         const Transfer_Observer& observer = {});

}  // namespace core::device
