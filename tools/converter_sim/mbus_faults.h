#pragma once

#include <asio.hpp>

#include <span>
#include <string>
#include <string_view>

#include "sim_bus.h"

// Faults the simulated converter's M-Bus services can be told to show.
struct Mbus_Faults {
    bool silent = false;      // answer nothing at all
    int wrong_answer_at = 0;  // the n-th datagram received (from 1) gets a wrong answer
    int silent_after = 0;     // answer only the first n datagrams received, then nothing
    int garbage_after = 0;    // answer every datagram after the n-th with bytes of no meaning
    int drop_every = 0;       // ignore every n-th datagram received and drop every n-th telegram
    bool trace = false;       // print every datagram in and out
};

namespace mbus_service {

inline std::string_view As_Text(std::span<const std::uint8_t> d) {
    return {reinterpret_cast<const char*>(d.data()), d.size()};
}

// What a confused converter or module says instead of the right answer.
inline sim::Bytes Wrong(const sim::Bytes& answer) {
    const auto t = As_Text(answer);
    if (t.starts_with("\n\r")) {
        const std::string_view error = "\n\rError!\n\r";
        return {error.begin(), error.end()};
    }
    if (t == "OK\r") {
        const std::string_view error = "ERROR\r";
        return {error.begin(), error.end()};
    }
    if (answer.size() > 1) {
        return {answer.begin(), answer.end() - 1};
    }
    return {'?'};
}

// What a converter with a broken line or firmware sends: neither one of its texts nor anything
// a meter could have said.
inline sim::Bytes Garbage() {
    return {0x3C, 0x9A, 0x00, 0xFF, 0x41, 0x17, 0xC3};
}

inline std::string Where(const asio::ip::udp::socket& socket) {
    const auto local = socket.local_endpoint();
    return local.address().to_string() + ":" + std::to_string(local.port());
}

// The engine binds the configuration port on all addresses of the same machine: both sides
// allow the shared port.
inline void Open(asio::ip::udp::socket& socket, const asio::ip::udp::endpoint& at) {
    socket.open(at.protocol());
    socket.set_option(asio::socket_base::reuse_address(true));
    socket.bind(at);
}

}  // namespace mbus_service
