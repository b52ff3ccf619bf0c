/*
 * Base for the simulated converter's UDP services. The constructor opens the socket and starts a
 * receive loop that counts and traces every datagram but hands On_Datagram only those the faults
 * let through. Reply answers sender_, the latest datagram's source, after the count-based
 * wrong-answer and garbage faults.
 */
#include "udp_service.h"

#include <iostream>

#include "common/hex.h"

Udp_Service::Udp_Service(asio::io_context& io, const asio::ip::udp::endpoint& at,
                         Mbus_Faults faults, std::string name)
    : faults_(faults), socket_(io), name_(std::move(name)) {
    mbus_service::Open(socket_, at);
    // The first datagram is handled once the io_context runs, after the service is complete.
    Receive_Next();
}

void Udp_Service::Receive_Next() {
    socket_.async_receive_from(
        asio::buffer(buffer_), sender_, [this](const asio::error_code& ec, std::size_t n) {
            // Cancellation ends the loop; any other error skips the datagram but still re-arms the
            // receive.
            if (ec == asio::error::operation_aborted) {
                return;
            }
            if (!ec) {
                const std::span<const std::uint8_t> d(buffer_.data(), n);
                ++received_;
                if (faults_.trace) {
                    std::cout << name_ << " <- " << core::To_Hex(d) << std::endl;
                }
                // received_ also counts dropped and silenced datagrams: drop_every 3 drops the
                // 3rd, 6th and 9th, and silent_after 5 silences everything from the 6th on.
                const bool gone_silent = faults_.silent || (faults_.silent_after > 0 &&
                                                            received_ > faults_.silent_after);
                if (!gone_silent &&
                    (faults_.drop_every == 0 || received_ % faults_.drop_every != 0)) {
                    On_Datagram(d);
                }
            }
            // Re-arming only after On_Datagram returns keeps sender_ and buffer_ unchanged while
            // the datagram is handled, so a reply made there reaches its sender.
            Receive_Next();
        });
}

void Udp_Service::Reply(sim::Bytes answer) {
    if (faults_.wrong_answer_at > 0 && received_ == faults_.wrong_answer_at) {
        answer = mbus_service::Wrong(answer);
    }
    // Applied after the wrong-answer fault, so garbage replaces it when both match.
    if (faults_.garbage_after > 0 && received_ > faults_.garbage_after) {
        answer = mbus_service::Garbage();
    }
    Send_To(answer, sender_, "->");
}

void Udp_Service::Send_To(const sim::Bytes& bytes, const asio::ip::udp::endpoint& to,
                          std::string_view what) {
    if (faults_.trace) {
        std::cout << name_ << " " << what << " " << core::To_Hex(bytes) << std::endl;
    }
    asio::error_code ec;
    socket_.send_to(asio::buffer(bytes), to, 0, ec);
}
